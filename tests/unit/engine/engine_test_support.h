#pragma once

// Doubles for the services the engine and its outputs use, and a small game pad to drive.

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "engine/gx_input_controller.h"
#include "foundation/notification_center.h"
#include "input/hid_device.h"
#include "input/hid_value.h"
#include "mapping/output_context.h"
#include "platform/event_poster.h"
#include "platform/fake/fake_application_activity.h"
#include "platform/fake/fake_workspace.h"
#include "platform/fake/manual_frame_clock.h"
#include "platform/fake/recording_event_poster.h"
#include "platform/pointer_screen.h"

namespace garvish::enginetest {

// A game pad with two one-bit buttons, six bits of padding and an 8-bit X axis: reports are
// two bytes, the buttons in bits 0 and 1 of the first, X in the second.
inline const std::vector<std::uint8_t> kPadDescriptor = {
    0x05, 0x01,        // Usage Page (Generic Desktop)
    0x09, 0x05,        // Usage (Game Pad)
    0xA1, 0x01,        // Collection (Application)
    0x05, 0x09,        //   Usage Page (Button)
    0x19, 0x01,        //   Usage Minimum (1)
    0x29, 0x02,        //   Usage Maximum (2)
    0x15, 0x00,        //   Logical Minimum (0)
    0x25, 0x01,        //   Logical Maximum (1)
    0x75, 0x01,        //   Report Size (1)
    0x95, 0x02,        //   Report Count (2)
    0x81, 0x02,        //   Input (Data, Variable, Absolute)
    0x75, 0x06,        //   Report Size (6)
    0x95, 0x01,        //   Report Count (1)
    0x81, 0x03,        //   Input (Constant)
    0x05, 0x01,        //   Usage Page (Generic Desktop)
    0x09, 0x30,        //   Usage (X)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0x00,  //   Logical Maximum (255)
    0x35, 0x00,        //   Physical Minimum (0)
    0x46, 0xFF, 0x00,  //   Physical Maximum (255)
    0x75, 0x08,        //   Report Size (8)
    0x95, 0x01,        //   Report Count (1)
    0x81, 0x02,        //   Input (Data, Variable, Absolute)
    0xC0,              // End Collection
};

// A desktop with one screen of a given size and a pointer that stays where it is put.
class FakeScreen final : public PointerScreen {
public:
    Result<Point> mouseLocation() override { return pointer; }
    Result<Rect> mainScreenFrame() override {
        if (!screen) return Error::errorWithDomainCodeDescription("test", 1, "no screen");
        return Rect{{0, 0}, *screen};
    }
    Result<std::uint32_t> pressedMouseButtons() override { return std::uint32_t{0}; }

    Point pointer{100, 100};
    std::optional<Size> screen = Size{1920, 1080};
};

// Installs a recording poster and a fake screen as the outputs' context for one test.
struct OutputServices {
    std::shared_ptr<RecordingEventPoster> poster = std::make_shared<RecordingEventPoster>();
    std::shared_ptr<FakeScreen> screen = std::make_shared<FakeScreen>();
    ScopedOutputContext scope{std::make_shared<OutputContext>(poster, screen, nullptr)};
};

// A HID source that opens (or fails to) and counts how often; devices are handed to the
// engine directly.
class CountingHIDSource final : public HIDDeviceSource {
public:
    Result<void> open(HIDDeviceSourceListener&) override {
        ++opens;
        if (failure) return *failure;
        return success();
    }
    void close() override { ++closes; }
    void startReports(std::uint64_t) override {}
    void release(std::uint64_t) override {}

    std::optional<Error> failure;
    int opens = 0;
    int closes = 0;
};

// Element cookies of the test pad.
inline constexpr std::uint32_t kButton1 = 1, kButton2 = 2, kAxisX = 3, kAxisY = 4, kHat = 5;

// A pad with two buttons, a stick (X and Y, physical 0 to 255) and an eight-way hat.
inline HIDDeviceRef makePad(const char* product = "Test Pad") {
    auto element = [](std::uint32_t cookie, HIDElementType type, std::uint32_t page,
                      std::uint32_t usage, std::int64_t max) {
        HIDElement e;
        e.cookie = cookie;
        e.type = type;
        e.usagePage = page;
        e.usage = usage;
        e.logicalMax = max;
        e.physicalMax = max;
        return e;
    };
    HIDDeviceProperties properties;
    properties.product = product;
    properties.vendorId = 1118;
    properties.productId = 721;
    return std::make_shared<const HIDDevice>(
        properties, std::vector<HIDElement>{
                        element(kButton1, HIDElementType::InputButton, 9, 1, 1),
                        element(kButton2, HIDElementType::InputButton, 9, 2, 1),
                        element(kAxisX, HIDElementType::InputMisc, 1, 0x30, 255),
                        element(kAxisY, HIDElementType::InputMisc, 1, 0x31, 255),
                        element(kHat, HIDElementType::InputMisc, 1, 0x39, 7),
                    });
}

inline HIDValue valueOf(const HIDDeviceRef& device, std::uint32_t cookie, std::int64_t value) {
    return HIDValue{device, device->elementWithCookie(cookie), value};
}

inline const char* kPadUID = "1118:721:1";

// An engine over fakes, with simulation on and the application in the background.
struct EngineFixture {
    NotificationCenter center;
    OutputServices outputs;
    std::shared_ptr<CountingHIDSource> source = std::make_shared<CountingHIDSource>();
    std::shared_ptr<FakeApplicationActivity> activity =
        std::make_shared<FakeApplicationActivity>(center);
    std::shared_ptr<MemoryUserDefaults> defaults = std::make_shared<MemoryUserDefaults>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    ManualFrameClock* clock = nullptr;
    std::shared_ptr<GXInputController> engine;

    explicit EngineFixture(bool withClock = true) {
        GXInputControllerServices services;
        services.hidSource = source;
        if (withClock) {
            auto owned = std::make_unique<ManualFrameClock>();
            clock = owned.get();
            services.frameClock = std::move(owned);
        } else {
            services.frameClock = Error::errorWithDomainCodeDescription("test", 3, "no timer");
        }
        services.activity = activity;
        services.defaults = defaults;
        services.workspace = workspace;
        services.center = &center;
        engine = GXInputController::create(std::move(services));
    }

    void simulate() { engine->setSimulatingEvents(true); }
    HIDDeviceRef attach(const char* product = "Test Pad") {
        HIDDeviceRef pad = makePad(product);
        engine->HIDManagerDeviceAdded(engine->HIDManager(), pad);
        return pad;
    }
    void send(const HIDDeviceRef& pad, std::uint32_t cookie, std::int64_t value) {
        engine->HIDManagerValueChanged(engine->HIDManager(), valueOf(pad, cookie, value));
    }
    template <class Output>
    std::shared_ptr<Output> bind(const std::string& uid, std::shared_ptr<Output> output) {
        engine->currentMapping()->setOutputForUID(output, uid);
        return output;
    }
};

}  // namespace garvish::enginetest
