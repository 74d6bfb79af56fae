/*
 * Treats a control as a button by comparing its value with the element's logical maximum. The same
 * comparison decides whether a value selects the button and whether an event marks it active, so
 * the two agree.
 */
#include "input/gx_input_button.h"

#include "foundation/localized_strings.h"
#include "input/input_names.h"

namespace garvish {

std::shared_ptr<GXInputButton> GXInputButton::create(const HIDElement& element, std::int32_t index,
                                                     std::weak_ptr<GXInputPathElement> parent) {
    return std::make_shared<GXInputButton>(element, index, std::move(parent));
}

GXInputButton::GXInputButton(const HIDElement& element, std::int32_t index,
                             std::weak_ptr<GXInputPathElement> parent)
    : GXInput(localizedNumbered("button %d", index), numberedEid("Button", index), &element,
              std::move(parent)),
      max_(element.logicalMax) {}

// A button whose logical maximum is 0 can never be told apart from released: it is never
// pressed and its magnitude stays 0.
std::shared_ptr<GXInput> GXInputButton::findSubInputForValue(const HIDValue& value) {
    if (max_ == 0 || value.integerValue != max_) return nullptr;
    return std::static_pointer_cast<GXInput>(shared_from_this());
}

void GXInputButton::notifyEvent(const HIDValue& value) {
    if (max_ == 0) {
        setActive(false);
        setMagnitude(0.0f);
        return;
    }
    setActive(value.integerValue == max_);
    // An analogue button reports partial travel without being pressed: with a maximum of 255, the
    // value 128 gives a magnitude of about 0.5 and stays inactive, and 255 gives 1 and active.
    setMagnitude(static_cast<float>(value.integerValue) / static_cast<float>(max_));
}

}  // namespace garvish
