/*
 * Builds a match from a vendor and product pair, captured by value; 0x1209 and 0x2 are described
 * as "1209:0002".
 */
#include "platform/usb.h"

#include "foundation/format.h"

namespace garvish {

UsbDeviceMatch UsbDeviceMatch::identifiers(std::uint16_t vendorId, std::uint16_t productId) {
    return {formatString("%04x:%04x", vendorId, productId),
            [vendorId, productId](const UsbDeviceIdentity& device) {
                return device.vendorId == vendorId && device.productId == productId;
            }};
}

}  // namespace garvish
