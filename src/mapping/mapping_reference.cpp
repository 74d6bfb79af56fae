/*
 * Follows a mapping through a weak pointer and falls back on a stored name when the mapping is
 * gone or not yet found.
 */
#include "mapping/mapping_reference.h"

#include "mapping/mapping.h"

namespace garvish {

std::optional<std::string> MappingReference::currentName() const {
    const std::shared_ptr<GXMapping> target = mapping_.lock();
    return target ? std::optional(target->name()) : name_;
}

void MappingReference::rememberName() {
    if (const std::shared_ptr<GXMapping> target = mapping_.lock()) name_ = target->name();
}

void MappingReference::resolve(const std::vector<std::shared_ptr<GXMapping>>& mappings) {
    // A target that is still alive is kept, even if its name now differs from the stored one.
    if (!mapping_.expired() || !name_) return;
    for (const auto& candidate : mappings) {
        if (candidate && candidate->name() == *name_) {
            mapping_ = candidate;
            return;
        }
    }
}

}  // namespace garvish
