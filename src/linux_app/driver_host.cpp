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
    host->pads_ = std::make_unique<PadFleet>(
        DriverEnvironment{*host->bus_, defaults, notifications, SteadyClock::shared(), streams},
        loop, UinputGamepadDevice::factory(loop), std::move(services));
    if (host->pads_->pads().front()->frontEnd == nullptr) return nullptr;
    return host;
}

DriverHost::~DriverHost() {
    pads_.reset();
    bus_.reset();
}

void DriverHost::start() { pads_->start(); }

}  // namespace garvish
