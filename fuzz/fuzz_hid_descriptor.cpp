// Feeds arbitrary bytes to the report-descriptor parser and, when they parse, cuts reports
// made of the same bytes and runs the values through the device's input tree.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "hid/hid_report_cutter.h"
#include "input/gx_device.h"
#include "input/hid_classifier.h"
#include "input/hid_device.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    (void)garvish::isGameControllerDescriptor(bytes);
    auto built = garvish::makeHIDDevice({}, bytes);
    if (!built) return 0;
    const garvish::HIDDeviceRef device = *built;
    const auto& elements = device->elements();
    // Huge element lists are the parser's business; the tree is exercised on sizes that real
    // devices have, which keeps the fuzzer fast.
    if (elements.size() > 4096) return 0;
    auto tree = garvish::GXDevice::create(device);
    garvish::HIDReportCutter cutter(elements, device->usesReportIds());
    std::vector<garvish::HIDElementChange> changes;
    // Every suffix of the input (up to a few) is also a report, whatever its length.
    for (std::size_t start = 0; start < size && start < 8; ++start) {
        cutter.cut(bytes.subspan(start), changes);
        for (const auto& change : changes) {
            const garvish::HIDValue value{device, &elements[change.elementIndex], change.value};
            if (auto input = tree->inputForEvent(value)) {
                input->notifyEvent(value);
                (void)tree->handlerForEvent(value);
            }
        }
    }
    return 0;
}
