#include "linux_app/driver_host.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/clock.h"
#include "platform/linux/system/journal_stream.h"
#include "platform/linux/uinput/uinput_gamepad_device.h"

namespace garvish {

void traceLineByLine() { std::setvbuf(stdout, nullptr, _IOLBF, 0); }

std::unique_ptr<DriverHost> DriverHost::create(RunLoop& loop, UserDefaults& defaults,
                                               NotificationCenter& notifications,
                                               ControllerPanelServices services,
                                               bool traceRequested) {
    auto bus = LibusbBus::create(loop);
    if (!bus) {
        std::fprintf(stderr, "garvish: %s\n", bus.error().localizedDescription.c_str());
        return nullptr;
    }
    std::unique_ptr<DriverHost> host(new DriverHost());
    host->bus_ = std::move(*bus);
    DriverStreams streams;
    streams.packetTrace =
        packetTraceWanted(traceRequested, fileno(streams.trace), std::getenv("JOURNAL_STREAM"));
    host->controller_ = std::make_unique<XboxOneController>(
        DriverEnvironment{*host->bus_, defaults, notifications, SteadyClock::shared(), streams},
        kDefaultVendorId, kDefaultProductId);
    host->frontEnd_ =
        ZuzorozOderez::create(*host->controller_, notifications, defaults,
                              UinputGamepadDevice::factory(loop), std::move(services));
    if (!host->frontEnd_) return nullptr;
    host->frontEnd_->enableRumble(loop);
    return host;
}

DriverHost::~DriverHost() {
    frontEnd_.reset();
    controller_.reset();
    bus_.reset();
}

void DriverHost::start() { frontEnd_->start(); }

}  // namespace garvish
