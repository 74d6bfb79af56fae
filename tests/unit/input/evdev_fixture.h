/*
 * Turns the text description of an event node into the properties and capabilities the encoder
 * tests start from, so they need no real device. Lines are read one by one, the first word
 * choosing how the rest is parsed, and the codes are sorted at the end. Trouble is written to the
 * error field and not thrown, so a caller has to look there first.
 */
#pragma once

#include <libevdev/libevdev.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "foundation/atomic_file.h"
#include "platform/hid_device_properties.h"
#include "platform/linux/pads/evdev_report_encoder.h"

namespace garvish::testing {

// An event node's capability set as tests/fixtures/evdev/README.md describes it.
struct EvdevFixture {
    HIDDeviceProperties properties;
    EvdevCapabilities capabilities;
    std::string error;  // empty when the file was read whole
};

inline EvdevFixture readEvdevFixture(const std::string& name) {
    EvdevFixture fixture;
    const auto text =
        readWholeFile(std::string(GARVISH_FIXTURES_DIR) + "/evdev/" + name + ".txt", 1 << 16);
    if (!text) {
        fixture.error = "cannot read " + name;
        return fixture;
    }
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "name") {
            std::string rest;
            // std::ws drops the blank after the keyword; the rest of the line is one name, inner
            // spaces included.
            std::getline(words >> std::ws, rest);
            fixture.properties.product = rest;
        } else if (keyword == "id") {
            // std::hex holds for both numbers: 045e is read as 1118.
            words >> std::hex >> fixture.properties.vendorId >> fixture.properties.productId;
        } else if (keyword == "key") {
            std::string code;
            while (words >> code) {
                const int value = libevdev_event_code_from_name(EV_KEY, code.c_str());
                if (value < 0) fixture.error = "unknown key " + code;
                fixture.capabilities.buttons.push_back(static_cast<std::uint16_t>(value));
            }
        } else if (keyword == "abs") {
            std::string code;
            EvdevAxis axis;
            words >> code >> axis.minimum >> axis.maximum;
            // The resting value may be left out and is then 0, so a stick that rests at 128 in
            // 0..255 has to state it.
            if (!(words >> axis.value)) axis.value = 0;
            const int value = libevdev_event_code_from_name(EV_ABS, code.c_str());
            if (value < 0) fixture.error = "unknown axis " + code;
            axis.code = static_cast<std::uint16_t>(value);
            fixture.capabilities.axes.push_back(axis);
        } else {
            fixture.error = "unknown line: " + line;
        }
    }
    // As libevdev lists them: in code order.
    auto& buttons = fixture.capabilities.buttons;
    std::sort(buttons.begin(), buttons.end());
    auto& axes = fixture.capabilities.axes;
    std::sort(axes.begin(), axes.end(),
              [](const EvdevAxis& a, const EvdevAxis& b) { return a.code < b.code; });
    return fixture;
}

}  // namespace garvish::testing
