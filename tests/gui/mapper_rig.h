#pragma once

// An engine over a fake HID source and a manual loop, for the mapper's window tests: pads
// are plugged in and press their buttons when the test says so.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/gx_input_controller.h"
#include "foundation/manual_run_loop.h"
#include "foundation/notification_center.h"
#include "foundation/user_defaults.h"
#include "platform/fake/fake_application_activity.h"
#include "platform/fake/fake_hid_device_source.h"
#include "platform/fake/fake_workspace.h"

namespace garvish::guitest {

// A game pad with two buttons and an 8-bit X axis: reports are two bytes, the buttons in
// bits 0 and 1 of the first, X in the second.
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

struct MapperRig {
    ManualRunLoop loop;
    NotificationCenter center;
    std::shared_ptr<MemoryUserDefaults> defaults;
    std::shared_ptr<FakeHIDDeviceSource> source = std::make_shared<FakeHIDDeviceSource>(loop);
    std::shared_ptr<FakeApplicationActivity> activity =
        std::make_shared<FakeApplicationActivity>(center);
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<ApplicationActivity> realActivity;
    std::shared_ptr<GXInputController> engine;

    // Makes what says whether the application is in front, announcing on the rig's center;
    // none: the fake `activity`.
    using ActivityFactory =
        std::function<std::shared_ptr<ApplicationActivity>(NotificationCenter&)>;

    explicit MapperRig(
        std::shared_ptr<MemoryUserDefaults> settings = std::make_shared<MemoryUserDefaults>(),
        ActivityFactory makeActivity = nullptr)
        : defaults(std::move(settings)) {
        GXInputControllerServices services;
        services.hidSource = source;
        if (makeActivity) realActivity = makeActivity(center);
        services.activity = realActivity ? realActivity : activity;
        services.defaults = defaults;
        services.workspace = workspace;
        services.center = &center;
        engine = GXInputController::create(std::move(services));
    }

    // Plugs in pad number `product` (vendor 1, product `product`); answers its source id.
    std::uint64_t plugIn(int product, const std::string& name = "Pad") {
        HIDDeviceProperties properties;
        properties.product = name;
        properties.vendorId = 1;
        properties.productId = product;
        const std::uint64_t id = source->attach(properties, kPadDescriptor);
        loop.runPending();
        return id;
    }
    // The application in front with its HID manager running.
    void bringToFront() {
        activity->setActive(true);
        loop.runPending();
    }
};

}  // namespace garvish::guitest
