#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mapping/mapping_reference.h"
#include "mapping/output.h"

namespace garvish {

// An output that names another mapping of the list as its target, by a reference that
// files keep as the target's name (see MappingReference).
class GXMappingTargetOutput : public GXOutput {
public:
    // The target; empty once the target mapping is destroyed.
    std::shared_ptr<GXMapping> mapping() const { return target_.mapping(); }
    void setMapping(const std::shared_ptr<GXMapping>& mapping) { target_.setMapping(mapping); }

    const std::optional<std::string>& mappingName() const { return target_.name(); }
    void setMappingName(std::optional<std::string> name) { target_.setName(std::move(name)); }

    // Without a target, takes the first mapping of the list with the remembered name.
    void postLoadProcess(const std::vector<std::shared_ptr<GXMapping>>& mappings) override {
        target_.resolve(mappings);
    }

protected:
    GXMappingTargetOutput() = default;
    // {"type": `code`, "name": the target's current name, else the last known}; nothing when
    // neither exists.
    std::optional<nlohmann::json> serializeAs(std::string_view code) const;
    // An unresolved output of `Kind` named by the form's "name"; nothing when "name" is
    // missing or not a string.
    template <class Kind>
    static std::shared_ptr<GXOutput> namedByForm(const nlohmann::json& form) {
        const auto name = form.find("name");
        if (name == form.end() || !name->is_string()) return nullptr;
        auto output = std::make_shared<Kind>();
        output->setMappingName(name->template get<std::string>());
        return output;
    }

    MappingReference target_;
};

// Switches the engine to another mapping of the list when its input is pressed.
// Serialized form: {"type": "mapping", "name": target name}.
class GXOutputMapping final : public GXMappingTargetOutput {
public:
    static constexpr std::string_view serializationCode() { return "mapping"; }
    static std::shared_ptr<GXOutput> outputWithSerialization(const nlohmann::json& form) {
        return namedByForm<GXOutputMapping>(form);
    }

    GXOutputMapping() = default;

    std::optional<nlohmann::json> serialize() const override {
        return serializeAs(serializationCode());
    }
    // Makes the target the engine's current mapping and remembers its name.
    void trigger(GXOutputEngine& engine) override;
};

// Puts another mapping in effect while its input is engaged, on top of the one in effect (a
// layer); releasing the input ends the layer. Layers stack; a layer never becomes the
// user's choice. A target that is gone does nothing.
// Serialized form: {"type": "mapping while held", "name": target name}.
class GXOutputMappingWhileHeld final : public GXMappingTargetOutput {
public:
    static constexpr std::string_view serializationCode() { return "mapping while held"; }
    static std::shared_ptr<GXOutput> outputWithSerialization(const nlohmann::json& form) {
        return namedByForm<GXOutputMappingWhileHeld>(form);
    }

    GXOutputMappingWhileHeld() = default;

    std::optional<nlohmann::json> serialize() const override {
        return serializeAs(serializationCode());
    }
    void trigger(GXOutputEngine& engine) override;
    void untrigger(GXOutputEngine& engine) override;
    bool holdsLayer() const override { return holding_; }

private:
    // Holding from the start of the push: the change of the mapping in effect that the push
    // makes must already see it.
    bool holding_ = false;
    std::uint64_t layer_ = 0;
};

}  // namespace garvish
