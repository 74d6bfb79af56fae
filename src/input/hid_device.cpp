#include "input/hid_device.h"

#include "hid/hid_descriptor_parser.h"

namespace garvish {

HIDDevice::HIDDevice(HIDDeviceProperties properties, std::vector<HIDElement> elements)
    : properties_(std::move(properties)), elements_(std::move(elements)) {
    for (const auto& element : elements_) {
        if (element.reportId != 0) usesReportIds_ = true;
        if (element.type == HIDElementType::Collection &&
            element.collectionType == HIDCollectionType::Application) {
            applicationUsages_.push_back(HIDUsagePair{element.usagePage, element.usage});
        }
    }
}

const HIDElement* HIDDevice::elementWithCookie(std::uint32_t cookie) const {
    // Cookies are assigned in order from 1, so the element usually sits at cookie - 1.
    if (cookie >= 1 && cookie <= elements_.size() && elements_[cookie - 1].cookie == cookie) {
        return &elements_[cookie - 1];
    }
    for (const auto& element : elements_) {
        if (element.cookie == cookie) return &element;
    }
    return nullptr;
}

std::optional<std::int64_t> HIDDevice::integerProperty(std::string_view key) const {
    if (key == "VendorID") return properties_.vendorId;
    if (key == "ProductID") return properties_.productId;
    if (applicationUsages_.empty()) return std::nullopt;
    if (key == "DeviceUsagePage" || key == "PrimaryUsagePage")
        return applicationUsages_.front().usagePage;
    if (key == "DeviceUsage" || key == "PrimaryUsage") return applicationUsages_.front().usage;
    return std::nullopt;
}

std::optional<std::string> HIDDevice::stringProperty(std::string_view key) const {
    if (key == "Product") return properties_.product;
    if (key == "Location") return properties_.location;
    return std::nullopt;
}

Result<HIDDeviceRef> makeHIDDevice(HIDDeviceProperties properties,
                                   std::span<const std::uint8_t> descriptor) {
    auto parsed = parseHIDReportDescriptor(descriptor);
    if (!parsed) return parsed.error();
    return HIDDeviceRef(
        std::make_shared<const HIDDevice>(std::move(properties), std::move(parsed->elements)));
}

}  // namespace garvish
