#include "mapping/output_mapping.h"

#include "mapping/mapping.h"
#include "mapping/output_engine.h"

namespace garvish {

std::shared_ptr<GXOutput> GXOutputMapping::outputWithSerialization(const nlohmann::json& form) {
    const auto name = form.find("name");
    if (name == form.end() || !name->is_string()) return nullptr;
    auto output = std::make_shared<GXOutputMapping>();
    output->setMappingName(name->get<std::string>());
    return output;
}

std::optional<nlohmann::json> GXOutputMapping::serialize() const {
    const std::shared_ptr<GXMapping> target = mapping_.lock();
    const std::optional<std::string> name = target ? std::optional(target->name()) : mappingName_;
    if (!name) return std::nullopt;
    return nlohmann::json{{"type", serializationCode()}, {"name", *name}};
}

void GXOutputMapping::trigger(GXOutputEngine& engine) {
    const std::shared_ptr<GXMapping> target = mapping_.lock();
    if (!target) return;
    engine.activateMapping(target);
    mappingName_ = target->name();
}

void GXOutputMapping::postLoadProcess(const std::vector<std::shared_ptr<GXMapping>>& mappings) {
    if (!mapping_.expired() || !mappingName_) return;
    for (const auto& candidate : mappings) {
        if (candidate && candidate->name() == *mappingName_) {
            mapping_ = candidate;
            return;
        }
    }
}

}  // namespace garvish
