/*
 * Turns the element list of a HID device into a flat list of inputs and routes incoming values to
 * them. Construction takes two steps: create() first makes the node, then has buildInputs()
 * classify the elements and attach the inputs. An incoming value is matched to an input by its
 * cookie, and that input then picks the sub-input that handles it. The index is part of the name
 * and the uid, so changing it also changes which devices compare equal.
 */
#include "input/gx_device.h"

#include "foundation/format.h"
#include "foundation/localized_strings.h"
#include "hid/hid_usages.h"
#include "input/gx_input_analog.h"
#include "input/gx_input_button.h"
#include "input/gx_input_hat.h"

namespace garvish {
namespace {

using namespace hid;

enum class InputKind { None, Button, Hat, Axis };

// First match wins; usages are compared without regard to their page.
InputKind classify(const HIDElement& element) {
    if (element.type != HIDElementType::InputMisc && element.type != HIDElementType::InputButton &&
        element.type != HIDElementType::InputAxis) {
        return InputKind::None;
    }
    // This test must come before the usage tests, because usage numbers repeat across pages: 0x30
    // on the Button page is button 48, not X. A control with a physical range of 0..1 also becomes
    // a button here, even if its usage is an axis.
    if (element.type == HIDElementType::InputButton || element.usagePage == kButtonPage ||
        element.physicalMax - element.physicalMin == 1) {
        return InputKind::Button;
    }
    if (element.usage == kHatSwitchUsage) return InputKind::Hat;
    if (element.usage >= kXUsage && element.usage <= kRzUsage) return InputKind::Axis;
    return InputKind::None;
}

std::string productName(const HIDDeviceRef& device) {
    if (device) {
        if (auto product = device->stringProperty("Product"); product && !product->empty()) {
            return *product;
        }
        // Without a name of its own, a device is told apart by its identifiers.
        return formatString("%s %04X:%04X", localizedString("Unnamed device").c_str(),
                            static_cast<unsigned>(device->properties().vendorId) & 0xFFFF,
                            static_cast<unsigned>(device->properties().productId) & 0xFFFF);
    }
    return localizedString("Unnamed device");
}

}  // namespace

std::shared_ptr<GXDevice> GXDevice::create(HIDDeviceRef device) {
    // The inputs are given weak_from_this(), which is empty until a shared_ptr owns the node, so
    // they cannot be built in the constructor.
    auto node = std::make_shared<GXDevice>(std::move(device));
    node->buildInputs();
    return node;
}

// The base class is initialised before device_, so productName() still reads the device before it
// is moved from. The body must use device_, not the parameter.
GXDevice::GXDevice(HIDDeviceRef device)
    : GXInputPathElement(productName(device), std::nullopt, {}), device_(std::move(device)) {
    if (device_) {
        vendorId_ = static_cast<std::int32_t>(device_->integerProperty("VendorID").value_or(0));
        productId_ = static_cast<std::int32_t>(device_->integerProperty("ProductID").value_or(0));
    }
}

// Called only from create(); setDevice() does not rebuild, so the children keep describing the
// elements of the device given at creation.
void GXDevice::buildInputs() {
    Children inputs;
    std::int32_t buttons = 0, hats = 0, axes = 0;
    if (device_) {
        for (const HIDElement& element : device_->elements()) {
            switch (classify(element)) {
                case InputKind::Button:
                    // The counter rises only when an input is made, so skipped elements leave no
                    // gaps in the numbering.
                    inputs.push_back(GXInputButton::create(element, ++buttons, weak_from_this()));
                    break;
                case InputKind::Hat:
                    inputs.push_back(GXInputHat::create(element, ++hats, weak_from_this()));
                    break;
                case InputKind::Axis:
                    inputs.push_back(GXInputAnalog::create(element, ++axes, weak_from_this()));
                    break;
                case InputKind::None:
                    break;
            }
        }
    }
    setChildren(std::move(inputs));
    index_ = 1;
}

bool GXDevice::isEqual(const GXInputPathElement& other) const {
    const auto* device = dynamic_cast<const GXDevice*>(&other);
    // name() includes the index, so two pads of the same model differ as #1 and #2; the vendor and
    // product numbers are not compared.
    return device && device->name() == name();
}

std::string GXDevice::name() const {
    return GXInputPathElement::name() + " #" + std::to_string(index_);
}

std::string GXDevice::uid() const {
    // The index is part of the result, which is why setIndex() drops the cached uid.
    return formatString("%d:%d:%d", vendorId_, productId_, index_);
}

std::shared_ptr<GXInput> GXDevice::findInputByCookie(std::uint32_t cookie) const {
    const auto& inputs = children();
    if (!inputs) return nullptr;
    for (const auto& child : *inputs) {
        auto* input = dynamic_cast<GXInput*>(child.get());
        // The dynamic_cast above has already established the type; this cast yields a pointer that
        // shares ownership with the child.
        if (input && input->cookie() == cookie) return std::static_pointer_cast<GXInput>(child);
    }
    return nullptr;
}

std::shared_ptr<GXInput> GXDevice::inputForEvent(const HIDValue& value) const {
    return findInputByCookie(value.cookie());
}

std::shared_ptr<GXInput> GXDevice::handlerForEvent(const HIDValue& value) const {
    auto input = inputForEvent(value);
    return input ? input->findSubInputForValue(value) : nullptr;
}

}  // namespace garvish
