#pragma once

#include <cstdint>
#include <memory>

#include "input/gx_input.h"

namespace garvish {

// A button: pressed exactly at its logical maximum; its magnitude is the value over that
// maximum (0 when the maximum is 0).
class GXInputButton final : public GXInput {
public:
    // initWithElement:index:parent: - "Button n".
    static std::shared_ptr<GXInputButton> create(const HIDElement& element, std::int32_t index,
                                                 std::weak_ptr<GXInputPathElement> parent);
    GXInputButton(const HIDElement& element, std::int32_t index,
                  std::weak_ptr<GXInputPathElement> parent);

    std::shared_ptr<GXInput> findSubInputForValue(const HIDValue& value) override;
    void notifyEvent(const HIDValue& value) override;

    std::int64_t max() const { return max_; }

private:
    std::int64_t max_;
};

}  // namespace garvish
