#pragma once

// Everything a driver test needs, all fake: a manual run loop, a scripted USB bus, settings
// in memory, a manual clock, captured trace and error streams, a recording log and a
// recording virtual game pad.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "driver/xbox_one_controller.h"
#include "driver/zuzoroz_oderez.h"
#include "foundation/log.h"
#include "foundation/manual_run_loop.h"
#include "platform/fake/fake_usb.h"
#include "platform/fake/fake_virtual_gamepad.h"

namespace garvish::test {

// A FILE* whose text can be read back.
class CapturedStream {
public:
    CapturedStream() : file_(open_memstream(&buffer_, &size_)) {}
    ~CapturedStream() {
        std::fclose(file_);
        std::free(buffer_);
    }
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    std::FILE* file() const { return file_; }
    std::string text() {
        std::fflush(file_);
        return std::string(buffer_, size_);
    }
    // Text written since the last mark().
    void mark() { mark_ = text().size(); }
    std::string sinceMark() { return text().substr(mark_); }

private:
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mark_ = 0;
    std::FILE* file_;
};

struct DriverRig {
    ManualRunLoop loop;
    FakeUsbBus bus{loop};
    MemoryUserDefaults defaults;
    NotificationCenter center;
    NotificationRecorder notifications{center};
    ManualClock clock;
    CapturedStream trace;
    CapturedStream errors;
    std::shared_ptr<RecordingLogSink> log = std::make_shared<RecordingLogSink>();
    ScopedLogSink logScope{log};
    std::shared_ptr<RecordedGamepad> gamepad = std::make_shared<RecordedGamepad>();
    std::unique_ptr<XboxOneController> controller;
    std::shared_ptr<ZuzorozOderez> frontEnd;

    // Constructs the controller over this rig's bus, settings, clock and streams.
    void makeController() {
        controller = std::make_unique<XboxOneController>(
            DriverEnvironment{bus, defaults, center, clock, {trace.file(), errors.file()}},
            kDefaultVendorId, kDefaultProductId);
    }

    // Constructs the controller and the front end, as the application does at launch.
    void launch() {
        makeController();
        frontEnd = ZuzorozOderez::create(*controller, center, defaults,
                                         RecordingBrindleDevice::factory(gamepad));
    }

    // Launches as the given model of the family, the pad published as for a started one.
    void launchAs(const PadIdentity& pad) {
        makeController();
        controller->setPad(pad);
        frontEnd = ZuzorozOderez::create(*controller, center, defaults,
                                         RecordingBrindleDevice::factory(gamepad));
        frontEnd->publishGamepad();
    }

    // Launches with the controller plugged in and runs the start-up.
    void launchAndStart(FakeUsbDeviceConfig device = FakeUsbDeviceConfig::xboxOneController()) {
        bus.attach(std::move(device));
        launch();
        frontEnd->start();
        loop.runPending();
    }

    // Completes the outstanding read with `bytes` and delivers the completion.
    void read(const std::vector<std::uint8_t>& bytes) {
        bus.completeRead(bytes);
        loop.runPending();
    }

    // Hands `bytes` to handlePacket from a buffer of exactly that size.
    void packet(const std::vector<std::uint8_t>& bytes) {
        auto exact = std::make_unique<std::uint8_t[]>(bytes.size() + (bytes.empty() ? 1 : 0));
        std::copy(bytes.begin(), bytes.end(), exact.get());
        handlePacket(*controller, exact.get(), bytes.size());
    }

    const VHIDDevice& pad() const { return *frontEnd->m_VHID; }
};

// An 18-byte input report (command 0x20, payload length 14) with the given bytes from
// offset 4 on.
inline std::vector<std::uint8_t> report(std::vector<std::uint8_t> from4 = {}) {
    std::vector<std::uint8_t> bytes(18, 0);
    bytes[0] = 0x20;
    bytes[3] = 0x0E;
    for (std::size_t i = 0; i < from4.size() && 4 + i < bytes.size(); ++i) bytes[4 + i] = from4[i];
    return bytes;
}

inline std::vector<std::uint8_t> withInt16(std::vector<std::uint8_t> bytes, std::size_t at,
                                           int value) {
    const auto bits = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
    bytes[at] = static_cast<std::uint8_t>(bits & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(bits >> 8);
    return bytes;
}

}  // namespace garvish::test
