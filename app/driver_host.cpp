/*
 * Builds the driver as a chain of USB bus, controller and front end, each made from the one
 * before, and start() then sets the front end going.
 */
#include "driver_host.h"

#include <cstdio>

#include "foundation/clock.h"
#include "platform/linux/uhid_brindle_device.h"

namespace garvish {

std::unique_ptr<DriverHost> DriverHost::create(RunLoop& loop, UserDefaults& defaults,
                                               NotificationCenter& notifications) {
    // The failure is printed here, so a caller only has to test for null.
    auto bus = LibusbBus::create(loop);
    if (!bus) {
        std::fprintf(stderr, "garvish: %s\n", bus.error().localizedDescription.c_str());
        return nullptr;
    }
    std::unique_ptr<DriverHost> host(new DriverHost());
    host->bus_ = std::move(*bus);
    host->controller_ = std::make_unique<XboxOneController>(
        DriverEnvironment{*host->bus_, defaults, notifications, SteadyClock::shared(), {}},
        kDefaultVendorId, kDefaultProductId);
    host->frontEnd_ = ZuzorozOderez::create(*host->controller_, notifications, defaults,
                                            UhidBrindleDevice::factory(loop));
    return host;
}

// Reverse order of creation: the front end was given the controller, and the controller the bus.
DriverHost::~DriverHost() {
    frontEnd_.reset();
    controller_.reset();
    bus_.reset();
}

void DriverHost::start() { frontEnd_->start(); }

}  // namespace garvish
