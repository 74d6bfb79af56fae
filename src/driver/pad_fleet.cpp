#include "driver/pad_fleet.h"

#include <algorithm>

#include "foundation/log.h"

namespace garvish {

namespace {
// Any device: whether it is an untaken pad is asked of the bus when it comes.
UsbDeviceMatch anyDevice() {
    UsbDeviceMatch match;
    match.description = "any device";
    match.accepts = [](const UsbDeviceIdentity&) { return true; };
    return match;
}
}  // namespace

PadFleet::PadFleet(DriverEnvironment environment, RunLoop& loop, BrindleDeviceFactory publish,
                   ControllerPanelServices services)
    : environment_(environment),
      loop_(loop),
      publish_(std::move(publish)),
      self_(std::make_shared<PadFleet*>(this)) {
    pads_.push_back(makePad(0, std::move(services)));
    // Registered after pad 0's own notifications, so that pad 0, when it has no pad, takes
    // an arriving one before another driver is made for it.
    std::weak_ptr<PadFleet*> weak = self_;
    arrival_ = environment_.bus.addArrivalNotification(anyDevice(), [weak] {
        if (auto self = weak.lock()) {
            (*self)->adoptUntakenPads();
            (*self)->first().setConnectedPads((*self)->connectedCount());
        }
    });
    removal_ = environment_.bus.addRemovalNotification(anyDevice(), [this, weak] {
        // After the leaving pad's driver has heard of it: its removal may be queued behind.
        loop_.post([weak] {
            if (auto self = weak.lock()) (*self)->dropIdleDrivers();
        });
    });
}

PadFleet::~PadFleet() {
    self_.reset();
    arrival_.reset();
    removal_.reset();
    // Each front end (and its virtual pad) before its controller.
    for (auto& pad : pads_) pad->frontEnd.reset();
    pads_.clear();
}

std::unique_ptr<PadFleet::Pad> PadFleet::makePad(int number, ControllerPanelServices services) {
    auto pad = std::make_unique<Pad>();
    pad->number = number;
    pad->controller = std::make_unique<XboxOneController>(
        environment_, kDefaultVendorId, kDefaultProductId,
        [this](const std::string& location) { return taken(location); });
    pad->frontEnd = ZuzorozOderez::create(*pad->controller, environment_.notifications,
                                          environment_.defaults, publish_, std::move(services));
    if (pad->frontEnd) pad->frontEnd->enableRumble(loop_);
    return pad;
}

bool PadFleet::taken(const std::string& location) const {
    return std::any_of(pads_.begin(), pads_.end(), [&](const auto& pad) {
        return pad->controller->holdsPad() && pad->controller->location() == location;
    });
}

int PadFleet::lowestFreeNumber() const {
    int number = 0;
    while (std::any_of(pads_.begin(), pads_.end(),
                       [number](const auto& pad) { return pad->number == number; }))
        ++number;
    return number;
}

std::size_t PadFleet::connectedCount() const {
    return static_cast<std::size_t>(std::count_if(
        pads_.begin(), pads_.end(), [](const auto& pad) { return pad->controller->holdsPad(); }));
}

void PadFleet::start() {
    first().start();
    adoptUntakenPads();
    first().setConnectedPads(connectedCount());
}

void PadFleet::adoptUntakenPads() {
    while (pads_.front()->controller->untakenPadHere()) {
        // Pad 0 first, when it has none: it keeps the windows' front end.
        if (!pads_.front()->controller->holdsPad()) {
            pads_.front()->controller->reconnect();
            if (pads_.front()->controller->holdsPad()) continue;
            return;
        }
        std::unique_ptr<Pad> pad = makePad(lowestFreeNumber(), {});
        // A pad that cannot be opened (no rights, gone again) is tried again when the next
        // one comes; its reason is on the error stream.
        if (!pad->frontEnd || !pad->controller->holdsPad()) return;
        logf(LogLevel::Info, "pad %d: %s at %s", pad->number, pad->controller->pad().name.c_str(),
             pad->controller->location().c_str());
        Pad& started = *pad;
        const auto at = std::find_if(pads_.begin(), pads_.end(), [&](const auto& other) {
            return other->number > started.number;
        });
        pads_.insert(at, std::move(pad));
        started.frontEnd->start();
    }
}

void PadFleet::dropIdleDrivers() {
    for (auto it = pads_.begin() + 1; it != pads_.end();) {
        if ((*it)->controller->holdsPad()) {
            ++it;
            continue;
        }
        // The front end (and its virtual pad, withdrawn already) before its controller.
        (*it)->frontEnd.reset();
        it = pads_.erase(it);
    }
    first().setConnectedPads(connectedCount());
}

}  // namespace garvish
