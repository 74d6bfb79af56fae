#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mapping/output.h"

namespace garvish {

// Switches the engine to another mapping of the list when its input is pressed. Files name
// the target only by its name, so the output keeps both a weak reference to the target and
// the name last known for it, and finds the target by name once the list is known.
// Serialized form: {"type": "mapping", "name": target name}.
class GXOutputMapping final : public GXOutput {
public:
    static constexpr std::string_view serializationCode() { return "mapping"; }
    // An unresolved switch named by "name"; nothing when "name" is missing or not a string.
    static std::shared_ptr<GXOutput> outputWithSerialization(const nlohmann::json& form);

    GXOutputMapping() = default;

    // The target; empty once the target mapping is destroyed.
    std::shared_ptr<GXMapping> mapping() const { return mapping_.lock(); }
    void setMapping(const std::shared_ptr<GXMapping>& mapping) { mapping_ = mapping; }

    const std::optional<std::string>& mappingName() const { return mappingName_; }
    void setMappingName(std::optional<std::string> name) { mappingName_ = std::move(name); }

    // The target's current name when there is a target, else the last known name; nothing
    // when neither exists.
    std::optional<nlohmann::json> serialize() const override;
    // Makes the target the engine's current mapping and remembers its name.
    void trigger(GXOutputEngine& engine) override;
    // Without a target, takes the first mapping of the list with the remembered name.
    void postLoadProcess(const std::vector<std::shared_ptr<GXMapping>>& mappings) override;

private:
    std::weak_ptr<GXMapping> mapping_;
    std::optional<std::string> mappingName_;
};

}  // namespace garvish
