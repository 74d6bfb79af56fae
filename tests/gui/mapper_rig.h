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
#include "unit/engine/engine_test_support.h"

namespace garvish::guitest {

using enginetest::kPadDescriptor;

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
