#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/result.h"
#include "mapping/mapping.h"

namespace garvish {

class GXMappingsViewController;

// What the mapping list view asks and tells the window that owns the mapping list. The view
// owns no mappings: every answer and every change comes from here.
class GXMappingsViewControllerDelegate {
public:
    virtual ~GXMappingsViewControllerDelegate() = default;
    virtual std::int64_t numberOfMappings(GXMappingsViewController& controller) = 0;
    // None for an index outside the list.
    virtual std::shared_ptr<GXMapping> mappingsViewControllerMappingForIndex(
        GXMappingsViewController& controller, std::uint64_t index) = 0;
    virtual void mappingsViewControllerRenameMappingAtIndexToName(
        GXMappingsViewController& controller, std::int64_t index, const std::string& name) = 0;
    virtual bool mappingsViewControllerCanMoveMappingFromIndexToIndex(
        GXMappingsViewController& controller, std::int64_t from, std::int64_t to) = 0;
    virtual void mappingsViewControllerMoveMappingFromIndexToIndex(
        GXMappingsViewController& controller, std::int64_t from, std::int64_t to) = 0;
    virtual bool mappingsViewControllerCanRemoveMappingAtIndex(GXMappingsViewController& controller,
                                                               std::int64_t index) = 0;
    virtual void mappingsViewControllerRemoveMappingAtIndex(GXMappingsViewController& controller,
                                                            std::int64_t index) = 0;
    // A dropped file: success exactly when it held a readable mapping, else the reason.
    virtual Result<void> mappingsViewControllerImportMappingFromURLAtIndex(
        GXMappingsViewController& controller, const std::filesystem::path& file,
        std::int64_t index) = 0;
    virtual void mappingsViewControllerAddMapping(GXMappingsViewController& controller,
                                                  const std::shared_ptr<GXMapping>& mapping) = 0;
    virtual void mappingsViewControllerChoseMappingAtIndex(GXMappingsViewController& controller,
                                                           std::int64_t index) = 0;
};

}  // namespace garvish
