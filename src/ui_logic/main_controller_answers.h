#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/gx_input_controller.h"
#include "ui_logic/input_tree_state.h"
#include "ui_logic/output_editor.h"

namespace garvish {

// The answers the main controller gives its views from the engine: devices and mappings by
// position, elements by UID, the binding of an input, and the mapping row to mark. Positions
// come from views and notifications unchecked; outside the lists the answer is none. It is
// the input tree's and the output editor's delegate.
class MainControllerAnswers final : public GXDeviceViewControllerDelegate,
                                    public GXOutputViewControllerDelegate {
public:
    // Shows the binding of an input in the output editor (none: an empty editor).
    using ShowBinding = std::function<void(const std::shared_ptr<GXInputPathElement>& input)>;

    explicit MainControllerAnswers(GXInputController& engine, ShowBinding showBinding = {})
        : engine_(engine), showBinding_(std::move(showBinding)) {}

    // The input tree's questions.
    std::int64_t numberOfDevicesInDeviceList() const;
    std::shared_ptr<GXDevice> deviceForIndex(std::uint64_t index) const;
    std::shared_ptr<GXInputPathElement> elementForUID(std::string_view uid) const;

    // The mapping list's and the output editor's questions.
    std::int64_t numberOfMappings() const;
    std::shared_ptr<GXMapping> mappingForIndex(std::uint64_t index) const;
    bool canMoveMappingFromIndexToIndex(std::int64_t from, std::int64_t to) const;
    bool canRemoveMappingAtIndex(std::int64_t index) const;
    // The row to mark as the mapping in effect for an announced position; none for a
    // mapping that is not listed.
    std::optional<std::int64_t> activeMappingRow(std::uint64_t mappingIndex) const;

    // loadOutputForInput: what the current mapping binds to the input (none for none).
    std::shared_ptr<GXOutput> outputForInput(
        const std::shared_ptr<GXInputPathElement>& input) const;
    // outputViewController:setOutput:forInput: binds the output (none removes the binding)
    // in the current mapping through the list, which saves and announces it; without an
    // input there is nothing to bind.
    void setOutputForInput(std::shared_ptr<GXOutput> output,
                           const std::shared_ptr<GXInputPathElement>& input);

    // GXDeviceViewControllerDelegate. A device or a branch shows an empty editor: only a
    // leaf input has a binding.
    std::int64_t numberOfDevicesInDeviceList(InputTreeState& tree) override;
    Element deviceViewControllerDeviceForIndex(InputTreeState& tree, std::uint64_t index) override;
    Element deviceViewControllerElementForUID(InputTreeState& tree, std::string_view uid) override;
    void deviceViewControllerDidSelectDevice(InputTreeState& tree, const Element& device) override;
    void deviceViewControllerDidSelectBranch(InputTreeState& tree, const Element& branch) override;
    void deviceViewControllerDidSelectHandler(InputTreeState& tree, const Element& input) override;
    void deviceViewControllerDidSelectNothing(InputTreeState& tree) override;

    // GXOutputViewControllerDelegate
    std::shared_ptr<GXMapping> outputViewControllerMappingForIndex(OutputEditor& editor,
                                                                   std::uint64_t index) override;
    void outputViewControllerSetOutputForInput(OutputEditor& editor,
                                               std::shared_ptr<GXOutput> output,
                                               std::shared_ptr<GXInputPathElement> input) override;

private:
    void showBinding(const std::shared_ptr<GXInputPathElement>& input);

    GXInputController& engine_;
    ShowBinding showBinding_;
};

}  // namespace garvish
