#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "mapping/output.h"

namespace garvish {

// Holds a key down while its input is engaged: key down on trigger, key up on release.
// Serialized form: {"type": "key press", "key": keyCode}.
class GXOutputKeyPress final : public GXOutput {
public:
    // The virtual key code that means "no key": such an output posts nothing and cannot be
    // written.
    static constexpr std::uint16_t kNoKey = 0xFFFF;

    static constexpr std::string_view serializationCode() { return "key press"; }
    // A key press with "key" read as an unsigned 16-bit integer (missing reads 0); nothing
    // when "key" is not such a number.
    static std::shared_ptr<GXOutput> outputWithSerialization(const nlohmann::json& form);

    GXOutputKeyPress() = default;
    explicit GXOutputKeyPress(std::uint16_t keyCode) : keyCode_(keyCode) {}

    std::uint16_t keyCode() const { return keyCode_; }
    void setKeyCode(std::uint16_t keyCode) { keyCode_ = keyCode; }

    std::optional<nlohmann::json> serialize() const override;
    void trigger(GXOutputEngine& engine) override;
    void untrigger(GXOutputEngine& engine) override;

private:
    void post(bool keyDown) const;

    std::uint16_t keyCode_ = 0;
};

}  // namespace garvish
