/*
 * Sends a key down on trigger and the matching key up on untrigger, both through post. The code
 * kNoKey is turned away at each stage: loading, saving and posting.
 */
#include "mapping/output_key_press.h"

#include "mapping/output_context.h"
#include "mapping/output_fields.h"

namespace garvish {

std::shared_ptr<GXOutput> GXOutputKeyPress::outputWithSerialization(const nlohmann::json& form) {
    // 65535 fits the 16-bit type, so the reader lets it through and the check below has to refuse
    // it.
    const auto key = readIntegerField<std::uint16_t>(form, "key");
    // 0xFFFF stands for "no key", which is never saved: reading it would bind nothing.
    if (!key || *key == kNoKey) return nullptr;
    return std::make_shared<GXOutputKeyPress>(*key);
}

std::optional<nlohmann::json> GXOutputKeyPress::serialize() const {
    if (keyCode_ == kNoKey) return std::nullopt;
    return nlohmann::json{{"type", serializationCode()}, {"key", keyCode_}};
}

void GXOutputKeyPress::trigger(GXOutputEngine&) { post(true); }

void GXOutputKeyPress::untrigger(GXOutputEngine&) { post(false); }

void GXOutputKeyPress::post(bool keyDown) const {
    if (keyCode_ == kNoKey) return;
    outputContext().events().postKeyboardEvent(KeyboardEvent{keyCode_, keyDown});
}

}  // namespace garvish
