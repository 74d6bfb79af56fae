/*
 * Answers the mapping list view's questions from the mapping list and carries out its changes
 * there. Moving and removing are checked again by the same rule that answers the view's question,
 * so a refused change does nothing even if the view never asked. Changes that move, remove or add
 * a row run between the controller's beginUpdates and endUpdates, which must stay paired.
 */
#include "ui_mappings/mapping_list_view_delegate.h"

#include "ui_logic/mapping_list_answers.h"

namespace garvish {

std::int64_t MappingListViewDelegate::numberOfMappings(GXMappingsViewController&) {
    return std::int64_t(list_.mappings().size());
}

std::shared_ptr<GXMapping> MappingListViewDelegate::mappingsViewControllerMappingForIndex(
    GXMappingsViewController&, std::uint64_t index) {
    return elementAtIndex(list_.mappings(), index);
}

void MappingListViewDelegate::mappingsViewControllerRenameMappingAtIndexToName(
    GXMappingsViewController&, std::int64_t index, const std::string& name) {
    // Checked before the cast: -1, which the view uses for no selected row, would otherwise become
    // a huge unsigned index.
    if (index < 0) return;
    if (auto mapping = elementAtIndex(list_.mappings(), std::uint64_t(index)))
        list_.renameMappingTo(mapping, name);
}

bool MappingListViewDelegate::mappingsViewControllerCanMoveMappingFromIndexToIndex(
    GXMappingsViewController&, std::int64_t from, std::int64_t to) {
    return canMoveMappingFromIndex(from, to, std::int64_t(list_.mappings().size()));
}

void MappingListViewDelegate::mappingsViewControllerMoveMappingFromIndexToIndex(
    GXMappingsViewController& controller, std::int64_t from, std::int64_t to) {
    if (!canMoveMappingFromIndex(from, to, std::int64_t(list_.mappings().size()))) return;
    controller.beginUpdates();
    list_.moveMoveMappingFromIndex(from, to);
    controller.endUpdates();
}

bool MappingListViewDelegate::mappingsViewControllerCanRemoveMappingAtIndex(
    GXMappingsViewController&, std::int64_t index) {
    return canRemoveMappingAtIndex(index, std::int64_t(list_.mappings().size()));
}

void MappingListViewDelegate::mappingsViewControllerRemoveMappingAtIndex(
    GXMappingsViewController& controller, std::int64_t index) {
    if (!canRemoveMappingAtIndex(index, std::int64_t(list_.mappings().size()))) return;
    controller.beginUpdates();
    // The row is announced before the list changes, so `index` means the same mapping in both
    // calls.
    controller.removedMappingAtIndex(index);
    list_.removeMappingAtIndex(index);
    controller.endUpdates();
}

Result<void> MappingListViewDelegate::mappingsViewControllerImportMappingFromURLAtIndex(
    GXMappingsViewController&, const std::filesystem::path& file, std::int64_t index) {
    return import_.importMappingFromURLAtIndex(file, index);
}

void MappingListViewDelegate::mappingsViewControllerAddMapping(
    GXMappingsViewController& controller, const std::shared_ptr<GXMapping>& mapping) {
    controller.beginUpdates();
    // Read before the mapping is added, the size is the new row's index: with three mappings in
    // rows 0 to 2, it is 3. The `true` asks for its name to be edited.
    controller.addedMappingAtIndexStartEditing(std::int64_t(list_.mappings().size()), true);
    list_.addMapping(mapping);
    controller.endUpdates();
    // Activated only after endUpdates, once the new row is in place.
    list_.activateMapping(mapping);
}

void MappingListViewDelegate::mappingsViewControllerChoseMappingAtIndex(GXMappingsViewController&,
                                                                        std::int64_t index) {
    if (index < 0) return;
    if (auto mapping = elementAtIndex(list_.mappings(), std::uint64_t(index)))
        list_.activateMapping(mapping);
}

}  // namespace garvish
