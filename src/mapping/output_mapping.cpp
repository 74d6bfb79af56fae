/*
 * Carries out the two outputs that target another mapping: one switches the engine to it, the
 * other pushes it as a layer and keeps the layer's id for the pop at release.
 */
#include "mapping/output_mapping.h"

#include "mapping/mapping.h"
#include "mapping/output_engine.h"

namespace garvish {

std::optional<nlohmann::json> GXMappingTargetOutput::serializeAs(std::string_view code) const {
    const std::optional<std::string> name = target_.currentName();
    if (!name) return std::nullopt;
    return nlohmann::json{{"type", code}, {"name", *name}};
}

void GXOutputMapping::trigger(GXOutputEngine& engine) {
    const std::shared_ptr<GXMapping> target = target_.mapping();
    if (!target) return;
    engine.activateMapping(target);
    target_.rememberName();
}

void GXOutputMappingWhileHeld::trigger(GXOutputEngine& engine) {
    const std::shared_ptr<GXMapping> target = target_.mapping();
    if (!target) return;
    target_.rememberName();
    holding_ = true;
    layer_ = engine.pushLayer(target);
    holding_ = layer_ != 0;
}

void GXOutputMappingWhileHeld::untrigger(GXOutputEngine& engine) {
    // Both fields are cleared before the pop, so holdsLayer() is already false while the mapping
    // in effect changes.
    const std::uint64_t layer = layer_;
    layer_ = 0;
    holding_ = false;
    if (layer) engine.popLayer(layer);
}

}  // namespace garvish
