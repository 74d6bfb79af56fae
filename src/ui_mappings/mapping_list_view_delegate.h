/*
 * Connects the mapping list view to the mapping list and the import rules. The view calls these
 * methods to ask or to change something, and the methods that alter rows call back into the
 * controller passed to them, so control goes from view to delegate to list and back to the view.
 * It keeps no state of its own beyond two references.
 */
#pragma once

#include "engine/gx_mapping_list.h"
#include "ui_logic/mapping_import.h"
#include "ui_mappings/gx_mappings_view_controller.h"

namespace garvish {

// The main window's answers to the mapping list view: from and onto the mapping list, with
// drops going through the import rules. The first mapping is never removed, moved or
// displaced; indexes outside the list are answered with nothing.
class MappingListViewDelegate final : public GXMappingsViewControllerDelegate {
public:
    MappingListViewDelegate(GXMappingList& list, GXMappingImport& import)
        : list_(list), import_(import) {}

    std::int64_t numberOfMappings(GXMappingsViewController& controller) override;
    std::shared_ptr<GXMapping> mappingsViewControllerMappingForIndex(
        GXMappingsViewController& controller, std::uint64_t index) override;
    // An index outside the list is ignored without a report to the caller.
    void mappingsViewControllerRenameMappingAtIndexToName(GXMappingsViewController& controller,
                                                          std::int64_t index,
                                                          const std::string& name) override;
    bool mappingsViewControllerCanMoveMappingFromIndexToIndex(GXMappingsViewController& controller,
                                                              std::int64_t from,
                                                              std::int64_t to) override;
    // Does nothing when the matching question above would be answered with false.
    void mappingsViewControllerMoveMappingFromIndexToIndex(GXMappingsViewController& controller,
                                                           std::int64_t from,
                                                           std::int64_t to) override;
    bool mappingsViewControllerCanRemoveMappingAtIndex(GXMappingsViewController& controller,
                                                       std::int64_t index) override;
    void mappingsViewControllerRemoveMappingAtIndex(GXMappingsViewController& controller,
                                                    std::int64_t index) override;
    // The outcome of the import rules is returned unchanged, so the caller is the one to present a
    // failure.
    Result<void> mappingsViewControllerImportMappingFromURLAtIndex(
        GXMappingsViewController& controller, const std::filesystem::path& file,
        std::int64_t index) override;
    // The new mapping goes to the end of the list, its name is opened for editing and it becomes
    // the active one.
    void mappingsViewControllerAddMapping(GXMappingsViewController& controller,
                                          const std::shared_ptr<GXMapping>& mapping) override;
    void mappingsViewControllerChoseMappingAtIndex(GXMappingsViewController& controller,
                                                   std::int64_t index) override;

private:
    // Neither object is owned, so both must outlive this delegate.
    GXMappingList& list_;
    GXMappingImport& import_;
};

}  // namespace garvish
