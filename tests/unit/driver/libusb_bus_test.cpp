#include <gtest/gtest.h>

#include "foundation/epoll_run_loop.h"
#include "platform/linux/usb/usb_libusb.h"

namespace garvish {
namespace {

// libusb on this machine, without any device: it starts, is watched on the loop, finds
// nothing for identifiers no device has, and goes away cleanly.
TEST(LibusbBus, StartsWatchesItsDescriptorsAndStopsCleanly) {
    EpollRunLoop loop;
    auto created = LibusbBus::create(loop);
    if (!created)
        GTEST_SKIP() << "libusb cannot start here: " << created.error().localizedDescription;
    std::unique_ptr<LibusbBus> bus = std::move(*created);
    EXPECT_GT(loop.watchCount(), 0u);
    EXPECT_EQ(bus->firstMatchingService(UsbDeviceMatch::identifiers(0xFFFF, 0xFFFE)), nullptr);
    {
        int arrivals = 0;
        auto arrival = bus->addArrivalNotification(UsbDeviceMatch::identifiers(0xFFFF, 0xFFFE),
                                                   [&arrivals] { ++arrivals; });
        auto removal =
            bus->addRemovalNotification(UsbDeviceMatch::identifiers(0xFFFF, 0xFFFE), [] {});
        loop.runOnce();
        EXPECT_EQ(arrivals, 0);
    }
    bus.reset();
    EXPECT_EQ(loop.watchCount(), 0u);
}

}  // namespace
}  // namespace garvish
