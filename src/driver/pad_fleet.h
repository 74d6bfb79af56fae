#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "driver/xbox_one_controller.h"
#include "driver/zuzoroz_oderez.h"
#include "foundation/run_loop.h"
#include "platform/virtual_gamepad.h"

namespace garvish {

// Every wired pad of the family that is plugged in, each with a driver of its own: its
// controller object (start-up, reading, decoding, the guide button's acknowledgement), its
// front end with its virtual pad, and its rumble. A pad that arrives gets a driver without
// disturbing the others; a pad that leaves takes only its own virtual pad along.
//
// Pads are numbered as the kernel numbers them: each new one takes the lowest number that
// no pad here has. Pad 0's driver is there even while no pad is, and its front end is the
// one the windows show (the application's shared front end).
class PadFleet {
public:
    // `services` go to pad 0's front end only: the windows show one pad.
    PadFleet(DriverEnvironment environment, RunLoop& loop, BrindleDeviceFactory publish,
             ControllerPanelServices services);
    ~PadFleet();
    PadFleet(const PadFleet&) = delete;
    PadFleet& operator=(const PadFleet&) = delete;

    // Starts pad 0 as the single driver did, then every other pad that is here.
    void start();

    ZuzorozOderez& first() { return *pads_.front()->frontEnd; }
    std::weak_ptr<ZuzorozOderez> firstPointer() { return pads_.front()->frontEnd; }

    struct Pad {
        int number = 0;
        std::unique_ptr<XboxOneController> controller;
        std::shared_ptr<ZuzorozOderez> frontEnd;
    };
    // The drivers, by number.
    const std::vector<std::unique_ptr<Pad>>& pads() const { return pads_; }
    // How many pads are plugged in and driven.
    std::size_t connectedCount() const;

private:
    std::unique_ptr<Pad> makePad(int number, ControllerPanelServices services);
    bool taken(const std::string& location) const;
    int lowestFreeNumber() const;
    // Gives every pad that no driver holds a driver of its own, and starts it.
    void adoptUntakenPads();
    // Lets the drivers of pads that left go, except pad 0's.
    void dropIdleDrivers();

    DriverEnvironment environment_;
    RunLoop& loop_;
    BrindleDeviceFactory publish_;
    std::vector<std::unique_ptr<Pad>> pads_;
    std::unique_ptr<UsbNotification> arrival_, removal_;
    // Work posted to the loop must not reach a fleet that went.
    std::shared_ptr<PadFleet*> self_;
};

}  // namespace garvish
