/*
 * Answers questions about devices, mappings and bindings by asking the engine at the moment of the
 * call, so no copy here can go stale. The delegate methods are thin adapters: queries go to the
 * plain methods, and selections go to showBinding, which hands the input to the callback given at
 * construction. Edits travel the other way, from the output editor through setOutputForInput into
 * the engine's mapping list. The engine is held by reference and must outlive this object.
 */
#include "ui_logic/main_controller_answers.h"

#include "ui_logic/mapping_list_answers.h"

namespace garvish {

std::int64_t MainControllerAnswers::numberOfDevicesInDeviceList() const {
    return static_cast<std::int64_t>(engine_.devices().size());
}

std::shared_ptr<GXDevice> MainControllerAnswers::deviceForIndex(std::uint64_t index) const {
    // The index is unsigned, so a caller's -1 arrives as a huge number and falls outside the list
    // like any other position past the end.
    return elementAtIndex(engine_.devices(), index);
}

std::shared_ptr<GXInputPathElement> MainControllerAnswers::elementForUID(
    std::string_view uid) const {
    return engine_.elementForUID(uid);
}

std::int64_t MainControllerAnswers::numberOfMappings() const {
    return static_cast<std::int64_t>(engine_.mappingList().mappings().size());
}

std::shared_ptr<GXMapping> MainControllerAnswers::mappingForIndex(std::uint64_t index) const {
    return elementAtIndex(engine_.mappingList().mappings(), index);
}

bool MainControllerAnswers::canMoveMappingFromIndexToIndex(std::int64_t from,
                                                           std::int64_t to) const {
    return canMoveMappingFromIndex(from, to, numberOfMappings());
}

bool MainControllerAnswers::canRemoveMappingAtIndex(std::int64_t index) const {
    // The garvish:: prefix is needed: the bare name would find this one-argument member first and
    // hide the free function that also takes the count.
    return garvish::canRemoveMappingAtIndex(index, numberOfMappings());
}

std::optional<std::int64_t> MainControllerAnswers::activeMappingRow(
    std::uint64_t mappingIndex) const {
    return mappingRowForIndex(mappingIndex, numberOfMappings());
}

std::shared_ptr<GXOutput> MainControllerAnswers::outputForInput(
    const std::shared_ptr<GXInputPathElement>& input) const {
    // A reference is enough here, as the lookup edits nothing; setOutputForInput holds a copy
    // instead.
    const auto& mapping = engine_.currentMapping();
    if (!input || !mapping) return nullptr;
    return mapping->outputForUID(input->uid());
}

void MainControllerAnswers::setOutputForInput(std::shared_ptr<GXOutput> output,
                                              const std::shared_ptr<GXInputPathElement>& input) {
    // A copy: the list's listeners are told while the edit is under way.
    const std::shared_ptr<GXMapping> mapping = engine_.currentMapping();
    // Only the input and the mapping are checked. A null output is let through on purpose, because
    // it removes the binding.
    if (!input || !mapping) return;
    // Through the list, as every edit: saved, and what the old binding holds released.
    engine_.mappingList().setOutputForUIDInMapping(std::move(output), input->uid(), mapping);
}

// --- The input tree ---

std::int64_t MainControllerAnswers::numberOfDevicesInDeviceList(InputTreeState&) {
    // Picks the overload without arguments, so this is not a call to itself.
    return numberOfDevicesInDeviceList();
}

GXDeviceViewControllerDelegate::Element MainControllerAnswers::deviceViewControllerDeviceForIndex(
    InputTreeState&, std::uint64_t index) {
    return deviceForIndex(index);
}

GXDeviceViewControllerDelegate::Element MainControllerAnswers::deviceViewControllerElementForUID(
    InputTreeState&, std::string_view uid) {
    return elementForUID(uid);
}

void MainControllerAnswers::deviceViewControllerDidSelectDevice(InputTreeState& tree,
                                                                const Element&) {
    // The element passed in is ignored and the tree is asked for its selected handler, so the tree
    // must have updated its selection before it calls. The branch and handler callbacks work the
    // same way.
    showBinding(tree.selectedHandler());
}

void MainControllerAnswers::deviceViewControllerDidSelectBranch(InputTreeState& tree,
                                                                const Element&) {
    showBinding(tree.selectedHandler());
}

void MainControllerAnswers::deviceViewControllerDidSelectHandler(InputTreeState& tree,
                                                                 const Element&) {
    showBinding(tree.selectedHandler());
}

void MainControllerAnswers::deviceViewControllerDidSelectNothing(InputTreeState&) {
    // Null stands for no input and empties the editor.
    showBinding(nullptr);
}

void MainControllerAnswers::showBinding(const std::shared_ptr<GXInputPathElement>& input) {
    // The callback defaults to an empty std::function, and calling that would throw
    // std::bad_function_call.
    if (showBinding_) showBinding_(input);
}

// --- The output editor ---

std::shared_ptr<GXMapping> MainControllerAnswers::outputViewControllerMappingForIndex(
    OutputEditor&, std::uint64_t index) {
    return mappingForIndex(index);
}

void MainControllerAnswers::outputViewControllerSetOutputForInput(
    OutputEditor&, std::shared_ptr<GXOutput> output, std::shared_ptr<GXInputPathElement> input) {
    setOutputForInput(std::move(output), input);
}

}  // namespace garvish
