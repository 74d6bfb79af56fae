/*
 * Runs the usbfs device against an in-memory kernel, so URB handling can be checked without
 * hardware. The device gets a port that forwards its ioctls to the fake and a descriptor source
 * that describes two interfaces. A test submits a transfer through the interface, finishes its URB
 * by hand with the fake's complete(), then fires the node's descriptor on the manual run loop, and
 * only that wake-up lets the device reap the URB and run the callback. The log of ioctls, the
 * count of reaps and the loop's watch count show what the device did along the way.
 */
#include "platform/linux/usb/usbfs_device.h"

#include <gtest/gtest.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "foundation/manual_run_loop.h"

namespace garvish {
namespace {

// A number only: nothing is opened under it. The port reports it and the tests fire it on the run
// loop, so both must use the same value for a wake-up to reach the device.
constexpr int kNodeFd = 42;

// What the kernel's usbfs does with the node's ioctls, as far as the device uses them: URBs
// are queued, completed by the test, reaped one at a time; discarding one completes it
// with -ENOENT; a gone device answers -ENODEV once nothing is left to reap.
struct FakeUsbfs {
    // Pointers to the device's own URBs, in order of submission. The fake neither copies nor frees
    // them, so one may be completed only while the device still keeps it alive.
    std::vector<usbdevfs_urb*> queued;
    std::deque<usbdevfs_urb*> completed;
    // Leaves out driver queries and reaps, so a test can compare the whole log with the exact
    // sequence it expects.
    std::vector<std::string> calls;
    std::string boundDriver = "xpad";  // empty: no driver bound
    // A positive errno; control() negates it. While it is set, a submission is logged but not
    // queued.
    int submitError = 0;
    bool gone = false;
    int reaps = 0;

    // Finishes the i-th queued URB as the kernel would: fills the buffer, actual_length and
    // status, then moves it to the reap queue. Later URBs move down one place, so calling it twice
    // with index 0 finishes the two oldest in order. The bytes must fit the URB's buffer, as no
    // length is checked here.
    void complete(std::size_t i, const std::vector<std::uint8_t>& bytes, int status = 0) {
        usbdevfs_urb* urb = queued.at(i);
        queued.erase(queued.begin() + static_cast<long>(i));
        if (!bytes.empty()) std::memcpy(urb->buffer, bytes.data(), bytes.size());
        urb->actual_length = static_cast<int>(bytes.size());
        urb->status = status;
        completed.push_back(urb);
    }

    // Returns zero or a negative errno, not -1 with errno set. A request it does not model gets
    // -ENOTTY.
    int control(unsigned long request, void* argument) {
        switch (request) {
            case USBDEVFS_SUBMITURB:
                calls.push_back("submit");
                if (submitError) return -submitError;
                queued.push_back(static_cast<usbdevfs_urb*>(argument));
                return 0;
            case USBDEVFS_DISCARDURB: {
                calls.push_back("discard");
                for (std::size_t i = 0; i < queued.size(); ++i)
                    if (queued[i] == argument) complete(i, {}, -ENOENT);
                return 0;
            }
            case USBDEVFS_REAPURBNDELAY:
                ++reaps;
                // Completed URBs come out even after the device is gone; -ENODEV appears only once
                // the queue is empty. Otherwise an empty queue means try again later.
                if (completed.empty()) return gone ? -ENODEV : -EAGAIN;
                *static_cast<usbdevfs_urb**>(argument) = completed.front();
                completed.pop_front();
                return 0;
            case USBDEVFS_GETDRIVER:
                if (boundDriver.empty()) return -ENODATA;
                std::strncpy(static_cast<usbdevfs_getdriver*>(argument)->driver,
                             boundDriver.c_str(), USBDEVFS_MAXDRIVERNAME);
                return 0;
            case USBDEVFS_DISCONNECT_CLAIM:
                calls.push_back(
                    "claim " +
                    std::to_string(static_cast<usbdevfs_disconnect_claim*>(argument)->interface));
                return 0;
            case USBDEVFS_RELEASEINTERFACE:
                calls.push_back("release " + std::to_string(*static_cast<unsigned int*>(argument)));
                return 0;
            case USBDEVFS_IOCTL: {
                auto* command = static_cast<usbdevfs_ioctl*>(argument);
                // USBDEVFS_IOCTL wraps a request for one interface. Just the one that lets a
                // kernel driver bind again is logged; others succeed silently.
                if (command->ioctl_code == static_cast<int>(USBDEVFS_CONNECT))
                    calls.push_back("reconnect " + std::to_string(command->ifno));
                return 0;
            }
            case USBDEVFS_SETINTERFACE:
                calls.push_back(
                    "alternate " +
                    std::to_string(static_cast<usbdevfs_setinterface*>(argument)->altsetting));
                return 0;
            case USBDEVFS_SETCONFIGURATION:
                calls.push_back("configuration " +
                                std::to_string(*static_cast<unsigned int*>(argument)));
                return 0;
        }
        return -ENOTTY;
    }
};

// Holds the fake by reference, because the device takes ownership of the port while the test still
// needs to reach the kernel's state. The fake must therefore outlive the device.
class FakePort final : public UsbfsPort {
public:
    explicit FakePort(FakeUsbfs& kernel) : kernel_(kernel) {}
    int fd() const override { return kNodeFd; }
    int control(unsigned long request, void* argument) override {
        return kernel_.control(request, argument);
    }

private:
    FakeUsbfs& kernel_;
};

// The wired controller's interface 0: interrupt OUT 1 and IN 1 in setting 0, none in 1.
class ControllerDescriptors final : public UsbDescriptorSource {
public:
    std::optional<std::uint8_t> activeConfiguration() override { return 1; }
    std::vector<std::uint8_t> interfaceNumbers() override { return {0, 1}; }
    std::optional<std::vector<UsbPipeProperties>> pipes(std::uint8_t interface,
                                                        std::uint8_t alternate) override {
        // The order sets the pipe numbers, which count from 1: pipe 1 is OUT (endpoint address
        // 0x01) and pipe 2 is IN (0x81, the direction bit plus endpoint 1).
        if (interface == 0 && alternate == 0)
            return std::vector<UsbPipeProperties>{{kUsbOut, 1, kUsbInterrupt, 64, 4},
                                                  {kUsbIn, 1, kUsbInterrupt, 64, 4}};
        if (alternate == 0 || (interface == 0 && alternate == 1))
            return std::vector<UsbPipeProperties>{};
        // No such setting, which differs from the empty list above: a setting that exists but has
        // no pipes.
        return std::nullopt;
    }
};

// Records one transfer's outcome. The callback captures this object's address, so it must stay in
// place until the callback has run or been dropped. As result starts out as success, check ran
// before trusting it.
struct Completion {
    bool ran = false;
    UsbResult result = success();
    std::uint32_t bytes = 0;
    UsbCompletion callback() {
        return [this](const UsbResult& r, std::uint32_t n) {
            ran = true;
            result = r;
            bytes = n;
        };
    }
};

class UsbfsDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = makeUsbfsDevice(loop, std::make_unique<FakePort>(kernel),
                                 std::make_shared<ControllerDescriptors>());
        auto created = device->createInterfaces();
        ASSERT_TRUE(created.ok());
        ASSERT_EQ(created->size(), 2u);
        // Interface 0 is the one with pipes. The other is destroyed unopened when SetUp returns.
        interface = std::move((*created)[0]);
    }

    // Members are destroyed in reverse order, so the interface and device go first, while the
    // kernel and loop they use still exist.
    FakeUsbfs kernel;
    ManualRunLoop loop;
    std::unique_ptr<UsbDeviceInterface> device;
    std::unique_ptr<UsbInterface> interface;
};

// A report: one reap in the wake-up usbfs signals, the bytes in the caller's buffer, and the
// completion may queue the next read at once, which reuses the same URB.
TEST_F(UsbfsDeviceTest, ReadCompletesInTheWakeUpWithOneReap) {
    ASSERT_TRUE(interface->open().ok());
    std::uint8_t buffer[64] = {};
    int reads = 0;
    UsbCompletion again;
    again = [&](const UsbResult& result, std::uint32_t bytes) {
        ++reads;
        EXPECT_TRUE(result.ok());
        EXPECT_EQ(bytes, 3u);
        ASSERT_TRUE(interface->readPipeAsync(2, buffer, sizeof buffer, again).ok());
    };
    ASSERT_TRUE(interface->readPipeAsync(2, buffer, sizeof buffer, again).ok());
    ASSERT_EQ(kernel.queued.size(), 1u);
    usbdevfs_urb* first = kernel.queued[0];
    EXPECT_EQ(first->endpoint, 0x81);
    EXPECT_EQ(first->type, USBDEVFS_URB_TYPE_INTERRUPT);
    EXPECT_EQ(first->buffer_length, 64);

    loop.fireFd(kNodeFd);  // nothing completed yet: no completion
    EXPECT_EQ(reads, 0);

    // Clears the attempts made during the empty wake-up, so the count below covers a single
    // report.
    kernel.reaps = 0;
    kernel.complete(0, {0x20, 0x00, 0x07});
    loop.fireFd(kNodeFd);
    EXPECT_EQ(reads, 1);
    // Exactly one: the device must not reap again just to find the queue empty.
    EXPECT_EQ(kernel.reaps, 1);
    EXPECT_EQ(buffer[0], 0x20);
    EXPECT_EQ(buffer[2], 0x07);
    // The callback has already queued the next read, and the pointer check shows that it went out
    // in the same URB.
    ASSERT_EQ(kernel.queued.size(), 1u);
    EXPECT_EQ(kernel.queued[0], first);
}

// Two completions waiting: one per wake-up, in order; the loop comes back for the second.
TEST_F(UsbfsDeviceTest, WritesCopyTheirBytesAndCompleteInOrder) {
    ASSERT_TRUE(interface->open().ok());
    Completion one, two;
    {
        std::vector<std::uint8_t> bytes{0x05, 0x20, 0x00, 0x01, 0x00};
        ASSERT_TRUE(interface->writePipeAsync(1, bytes.data(), 5, one.callback()).ok());
        // Overwrites the source while the first write is still queued. Had the device kept the
        // caller's pointer, the check of byte 1 below would find 0xEE instead of 0x20.
        bytes.assign(5, 0xEE);  // the caller's bytes may change or go at once
        ASSERT_TRUE(interface->writePipeAsync(1, bytes.data(), 5, two.callback()).ok());
    }
    ASSERT_EQ(kernel.queued.size(), 2u);
    EXPECT_EQ(kernel.queued[0]->endpoint, 0x01);
    EXPECT_EQ(static_cast<std::uint8_t*>(kernel.queued[0]->buffer)[1], 0x20);
    kernel.complete(0, {0x05, 0x20, 0x00, 0x01, 0x00});
    // Index 0 again, because completing the first write moved the second into its place.
    kernel.complete(0, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE});
    loop.fireFd(kNodeFd);
    EXPECT_TRUE(one.ran);
    EXPECT_FALSE(two.ran);
    loop.fireFd(kNodeFd);
    EXPECT_TRUE(two.ran);
    EXPECT_EQ(two.bytes, 5u);
}

// How a URB ended, as the driver sees it.
TEST_F(UsbfsDeviceTest, UrbStatusBecomesTheTransfersError) {
    const struct {
        int status;
        int code;  // 0: success
    } cases[] = {{0, 0},
                 {-EPIPE, EPIPE},
                 {-ESHUTDOWN, ENODEV},
                 {-ENODEV, ENODEV},
                 {-EOVERFLOW, EOVERFLOW},
                 {-EPROTO, EIO},
                 {-EILSEQ, EIO}};
    ASSERT_TRUE(interface->open().ok());
    std::uint8_t buffer[64];
    // One read is in flight at a time, so index 0 is always the current one. Each round also shows
    // that the pipe accepts a new read after the previous error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        Completion done;
        ASSERT_TRUE(interface->readPipeAsync(2, buffer, sizeof buffer, done.callback()).ok());
        kernel.complete(0, {}, c.status);
        loop.fireFd(kNodeFd);
        ASSERT_TRUE(done.ran);
        EXPECT_EQ(done.result.ok(), c.code == 0);
        if (c.code) {
            EXPECT_EQ(done.result.error().code, c.code);
        }
    }
}

// Closing drops a read in flight: usbfs is told to discard it, and when it is reaped its
// completion does not run, even when the interface has gone by then.
TEST_F(UsbfsDeviceTest, ClosingDiscardsReadsWithoutRunningTheirCompletion) {
    ASSERT_TRUE(interface->open().ok());
    std::uint8_t buffer[64];
    Completion dropped;
    ASSERT_TRUE(interface->readPipeAsync(2, buffer, sizeof buffer, dropped.callback()).ok());
    interface.reset();
    device.reset();
    // The log must end with the interface going back to the kernel driver, so the discard has to
    // come before that.
    EXPECT_EQ(kernel.calls.back(), "reconnect 0");
    EXPECT_NE(std::find(kernel.calls.begin(), kernel.calls.end(), "discard"), kernel.calls.end());
    EXPECT_EQ(loop.watchCount(), 0u);  // the last user closed the node
    EXPECT_FALSE(dropped.ran);
}

// The callback destroys the interface and device from inside the device's own reaping, so whatever
// that code still touches must survive until the callback returns. The write left in flight is
// dropped without its completion running.
TEST_F(UsbfsDeviceTest, ACompletionMayCloseTheLastUserOfTheNode) {
    ASSERT_TRUE(interface->open().ok());
    std::uint8_t buffer[64];
    Completion other;
    ASSERT_TRUE(interface->readPipeAsync(2, buffer, sizeof buffer,
                                         [&](const UsbResult&, std::uint32_t) {
                                             interface.reset();
                                             device.reset();
                                         })
                    .ok());
    ASSERT_TRUE(interface->writePipeAsync(1, buffer, 4, other.callback()).ok());
    kernel.complete(0, {1, 2, 3});
    loop.fireFd(kNodeFd);
    EXPECT_EQ(interface, nullptr);
    EXPECT_EQ(loop.watchCount(), 0u);
    EXPECT_FALSE(other.ran);
}

// The kernel driver is given back only if there was one to take the interface from.
TEST_F(UsbfsDeviceTest, ClaimTakesTheInterfaceAndReleaseGivesItBackToTheKernelDriver) {
    for (const std::string driver : {"xpad", ""}) {
        SCOPED_TRACE(driver);
        kernel.calls.clear();
        kernel.boundDriver = driver;
        ASSERT_TRUE(interface->open().ok());
        ASSERT_TRUE(interface->close().ok());
        std::vector<std::string> expected{"claim 0", "release 0"};
        if (!driver.empty()) expected.push_back("reconnect 0");
        EXPECT_EQ(kernel.calls, expected);
    }
}

// Takes two wake-ups. The first reaps the read that ended with -ESHUTDOWN and keeps watching,
// since a write is outstanding. The second finds nothing to reap and gets -ENODEV, which fails
// that write and ends the watch.
TEST_F(UsbfsDeviceTest, TheDeviceGoingFailsWhatIsLeftAndStopsWatching) {
    ASSERT_TRUE(interface->open().ok());
    std::uint8_t buffer[64];
    Completion completed, pending;
    ASSERT_TRUE(interface->readPipeAsync(2, buffer, sizeof buffer, completed.callback()).ok());
    ASSERT_TRUE(interface->writePipeAsync(1, buffer, 4, pending.callback()).ok());
    kernel.complete(0, {}, -ESHUTDOWN);
    kernel.gone = true;
    loop.fireFd(kNodeFd);
    ASSERT_TRUE(completed.ran);
    EXPECT_EQ(completed.result.error().code, ENODEV);
    EXPECT_EQ(loop.watchCount(), 1u);
    loop.fireFd(kNodeFd);  // nothing left to reap: gone
    ASSERT_TRUE(pending.ran);
    EXPECT_EQ(pending.result.error().code, ENODEV);
    EXPECT_EQ(loop.watchCount(), 0u);
}

// Refusals come back as the call's own result, and the completion must never run as well; a caller
// handling both would otherwise see one failure twice. The requests in the table are issued while
// the array is built, before the loop checks them.
TEST_F(UsbfsDeviceTest, RefusedRequestsSayWhy) {
    std::uint8_t buffer[64];
    Completion never;
    const struct {
        const char* what;
        UsbResult result;
        int code;
    } cases[] = {
        {"pipe 0", interface->readPipeAsync(0, buffer, 64, never.callback()), ENOENT},
        {"pipe 3", interface->readPipeAsync(3, buffer, 64, never.callback()), ENOENT},
        {"read on OUT", interface->readPipeAsync(1, buffer, 64, never.callback()), EINVAL},
        {"write on IN", interface->writePipeAsync(2, buffer, 4, never.callback()), EINVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.result.ok());
        EXPECT_EQ(c.result.error().code, c.code);
    }
    // usbfs takes a setting the descriptors do not have: the interface then has no pipes.
    ASSERT_TRUE(interface->setAlternateInterface(5).ok());
    // The descriptor source returns no value for setting 5, so the pipe count is an error rather
    // than zero, and pipe 2, valid in setting 0, is now unknown.
    EXPECT_FALSE(interface->getNumEndpoints().ok());
    const UsbResult noPipe = interface->readPipeAsync(2, buffer, 64, never.callback());
    ASSERT_FALSE(noPipe.ok());
    EXPECT_EQ(noPipe.error().code, ENOENT);
    // Going back to setting 0 must load its two pipes again.
    ASSERT_TRUE(interface->setAlternateInterface(0).ok());
    EXPECT_EQ(interface->getNumEndpoints().valueOr(0), 2);

    // From here the pipe itself is valid and the refusal comes from the submission, whose errno
    // must reach the caller unchanged.
    kernel.submitError = ENODEV;
    const UsbResult refused = interface->readPipeAsync(2, buffer, 64, never.callback());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, ENODEV);
    EXPECT_FALSE(never.ran);
}

// The descriptor source reports configuration 1 as active, so asking for 1 succeeds without an
// ioctl, while 2 is passed on. On Linux, selecting the current configuration again is not a no-op:
// it resets the device's interface state.
TEST_F(UsbfsDeviceTest, TheActiveConfigurationIsNotSetAgain) {
    ASSERT_TRUE(device->setConfiguration(1).ok());
    EXPECT_TRUE(kernel.calls.empty());
    ASSERT_TRUE(device->setConfiguration(2).ok());
    EXPECT_EQ(kernel.calls, std::vector<std::string>{"configuration 2"});
}

}  // namespace
}  // namespace garvish
