#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace garvish {

class GXMapping;

// Another mapping of the list, as an output names it. Files name it only by its name, so
// the reference keeps both a weak pointer to the mapping and the name last known for it,
// and finds the mapping by name once the list is known.
class MappingReference {
public:
    // The mapping; empty once it is destroyed, or before it was found.
    std::shared_ptr<GXMapping> mapping() const { return mapping_.lock(); }
    void setMapping(const std::shared_ptr<GXMapping>& mapping) { mapping_ = mapping; }

    const std::optional<std::string>& name() const { return name_; }
    void setName(std::optional<std::string> name) { name_ = std::move(name); }

    // The mapping's current name while there is one, else the last known name.
    std::optional<std::string> currentName() const;
    // Remembers the mapping's name now, for when it is gone.
    void rememberName();
    // Without a mapping, takes the first of `mappings` with the remembered name.
    void resolve(const std::vector<std::shared_ptr<GXMapping>>& mappings);

private:
    std::weak_ptr<GXMapping> mapping_;
    std::optional<std::string> name_;
};

}  // namespace garvish
