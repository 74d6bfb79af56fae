// Feeds arbitrary sequences of reads, each of 0 to 64 bytes, to handlePacket. Every read is
// copied into a heap buffer of exactly its length, so that AddressSanitizer catches any
// read past the received bytes.
//
// Input: repeated [length byte (taken modulo 65)] [time step byte] [length bytes of data];
// a short tail gives a shorter read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "driver/xbox_one_controller.h"
#include "driver/zuzoroz_oderez.h"
#include "foundation/log.h"
#include "foundation/manual_run_loop.h"
#include "platform/fake/fake_usb.h"

namespace {

using namespace garvish;

// Keeps nothing, so that a run frees all it allocates and the leak check stays quiet.
class DiscardingLogSink final : public LogSink {
public:
    void write(LogLevel, std::string_view) override {}
};

class DiscardingBrindleDevice final : public BrindleDevice {
public:
    void updateHIDState(const std::vector<std::uint8_t>&) override {}
};

std::FILE* discardStream() {
    static std::FILE* stream = [] {
        setLogSink(std::make_shared<DiscardingLogSink>());
        return std::fopen("/dev/null", "w");
    }();
    return stream;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* discard = discardStream();
    ManualRunLoop loop;
    FakeUsbBus bus(loop);
    bus.attach(FakeUsbDeviceConfig::xboxOneController());
    MemoryUserDefaults defaults;
    NotificationCenter center;
    ManualClock clock;
    XboxOneController controller({bus, defaults, center, clock, {discard, discard}},
                                 kDefaultVendorId, kDefaultProductId);
    auto frontEnd = ZuzorozOderez::create(
        controller, center, defaults,
        [](const std::vector<std::uint8_t>&, const std::string&, const std::vector<std::uint8_t>&) {
            return std::make_unique<DiscardingBrindleDevice>();
        });
    frontEnd->start();
    loop.runPending();

    std::size_t at = 0;
    while (at + 2 <= size) {
        std::size_t length = data[at] % (kLargestRead + 1);
        clock.advance(std::chrono::milliseconds(data[at + 1] * 20));
        at += 2;
        length = std::min(length, size - at);
        std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[length ? length : 1]);
        if (length) std::memcpy(exact.get(), data + at, length);
        handlePacket(controller, length ? exact.get() : nullptr, length);
        at += length;
        loop.runPending();
    }
    return 0;
}
