#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hid/hid_element.h"
#include "input/gx_input_path_element.h"
#include "input/hid_value.h"

namespace garvish {

// An input of a device (a button, an axis or a hat switch) or one of its sub-inputs (the
// halves of an axis, the directions of a hat), with the live state of the control.
class GXInput : public GXInputPathElement {
public:
    // initWithName:eid:parent: - a sub-input, with cookie 0.
    static std::shared_ptr<GXInput> create(std::string name, std::string eid,
                                           std::weak_ptr<GXInputPathElement> parent);

    // initWithName:eid:element:parent:. The element's own name, when it has one, is appended
    // to the display name as "- NAME".
    GXInput(std::string name, std::string eid, const HIDElement* element,
            std::weak_ptr<GXInputPathElement> parent);

    // The node that `value` selects: the input itself, one of its sub-inputs, or none.
    virtual std::shared_ptr<GXInput> findSubInputForValue(const HIDValue& value);

    // Updates active and magnitude of the input and its sub-inputs from `value`. Only the
    // kinds of input implement it; on a plain input it throws std::logic_error.
    virtual void notifyEvent(const HIDValue& value);

    std::uint32_t cookie() const { return cookie_; }

    bool active() const { return active_; }
    void setActive(bool active) { active_ = active; }

    float magnitude() const { return magnitude_; }
    void setMagnitude(float magnitude) { magnitude_ = magnitude; }

protected:
    // The child at `position` as an input, or null when there is none.
    GXInput* childAt(std::size_t position) const;
    std::shared_ptr<GXInput> sharedChildAt(std::size_t position) const;

private:
    std::uint32_t cookie_ = 0;
    bool active_ = false;
    float magnitude_ = 0.0f;
};

}  // namespace garvish
