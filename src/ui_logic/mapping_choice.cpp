/*
 * Holds a copy of the mapping list and a selected position that is either -1 or a valid index into
 * that copy, comparing pointers to find a mapping's position.
 */
#include "ui_logic/mapping_choice.h"

#include <algorithm>

namespace garvish {

void MappingChoice::listDidChange(const std::vector<std::shared_ptr<GXMapping>>& mappings) {
    // Fetched before items_ is replaced, because the old index means nothing in the new list: a
    // mapping that moves from 2 to 0 is found again at 0.
    const auto remembered = selected_ >= 0 ? items_[static_cast<std::size_t>(selected_)] : nullptr;
    items_ = mappings;
    const auto it =
        remembered ? std::find(items_.begin(), items_.end(), remembered) : items_.end();
    selected_ = it == items_.end() ? -1 : it - items_.begin();
}

bool MappingChoice::choose(std::int64_t index) {
    if (index < 0 || index >= static_cast<std::int64_t>(items_.size())) return false;
    selected_ = index;
    unknownVisible_ = false;
    return true;
}

void MappingChoice::clear() {
    selected_ = -1;
    unknownVisible_ = false;
}

void MappingChoice::show(const GXMappingTargetOutput& output) {
    const auto target = output.mapping();
    const auto it = target ? std::find(items_.begin(), items_.end(), target) : items_.end();
    selected_ = it == items_.end() ? -1 : it - items_.begin();
    unknownVisible_ = it == items_.end();
    // Without a stored name, the target's own name if it still has one.
    unknownTitle_ = output.mappingName().value_or(target ? target->name() : "");
}

std::vector<std::string> MappingChoice::titles() const {
    std::vector<std::string> titles;
    for (const auto& mapping : items_) titles.push_back(mapping ? mapping->name() : "");
    return titles;
}

}  // namespace garvish
