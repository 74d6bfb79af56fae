/*
 * Supplies what the kinds of input share: the display name, the element cookie, and checked access
 * to children as inputs. Derived inputs override the two value methods, while a plain input
 * selects nothing and refuses events, so its state is set by the input that owns it.
 */
#include "input/gx_input.h"

#include <stdexcept>

namespace garvish {

std::shared_ptr<GXInput> GXInput::create(std::string name, std::string eid,
                                         std::weak_ptr<GXInputPathElement> parent) {
    return std::make_shared<GXInput>(std::move(name), std::move(eid), nullptr, std::move(parent));
}

// With the name "button 1" and an element named "Trigger", the display name becomes "button 1-
// Trigger".
GXInput::GXInput(std::string name, std::string eid, const HIDElement* element,
                 std::weak_ptr<GXInputPathElement> parent)
    : GXInputPathElement(element && !element->name.empty() ? name + "- " + element->name : name,
                         std::move(eid), std::move(parent)),
      cookie_(element ? element->cookie : 0) {}

std::shared_ptr<GXInput> GXInput::findSubInputForValue(const HIDValue&) { return nullptr; }

void GXInput::notifyEvent(const HIDValue&) {
    throw std::logic_error("notifyEvent is only implemented by buttons, axes and hat switches");
}

GXInput* GXInput::childAt(std::size_t position) const {
    const auto& list = children();
    if (!list || position >= list->size()) return nullptr;
    // The cast yields null for a child that is a path element but not an input.
    return dynamic_cast<GXInput*>((*list)[position].get());
}

std::shared_ptr<GXInput> GXInput::sharedChildAt(std::size_t position) const {
    const auto& list = children();
    if (!list || position >= list->size()) return nullptr;
    return std::dynamic_pointer_cast<GXInput>((*list)[position]);
}

}  // namespace garvish
