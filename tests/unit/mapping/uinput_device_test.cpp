// Needs /dev/uinput and the right to use it (label "uinput"); skipped where there is none.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "platform/linux/uinput/uinput_event_poster.h"

namespace garvish {
namespace {

// Opens the event node of the input device named `name`, waiting for udev to make it.
int openEventNodeNamed(const std::string& name) {
    // Up to 50 rounds with 100 ms between them give the node about five seconds to appear.
    for (int attempt = 0; attempt < 50; ++attempt) {
        for (const auto& entry : std::filesystem::directory_iterator("/dev/input")) {
            // Searching backwards from position 0 can match only at the start of the name, so this
            // is a prefix test.
            if (entry.path().filename().string().rfind("event", 0) != 0) continue;
            const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) continue;
            // The buffer is zeroed and the call is offered one byte less than its size, so the
            // name always ends in a zero byte.
            char buffer[256] = {};
            if (::ioctl(fd, EVIOCGNAME(sizeof buffer - 1), buffer) >= 0 && name == buffer)
                return fd;
            ::close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The callers assert on this value before using it. On success the open descriptor is theirs
    // to close.
    return -1;
}

// The events the node delivers, up to and including the next SYN_REPORT.
std::vector<input_event> readFrame(int fd) {
    std::vector<input_event> frame;
    pollfd waiting{fd, POLLIN, 0};
    // Waits up to two seconds for each event. If none comes, whatever has been gathered is
    // returned, so a lost report shows up as a wrong frame size and not as a hang.
    while (::poll(&waiting, 1, 2000) > 0) {
        input_event event{};
        if (::read(fd, &event, sizeof event) != static_cast<ssize_t>(sizeof event)) continue;
        // The sync event ends the frame without being stored, so frame sizes in the tests count
        // only keys, buttons and motion.
        if (event.type == EV_SYN) break;
        frame.push_back(event);
    }
    return frame;
}

// Without a writable /dev/uinput the test is skipped, but once the node is usable, a device that
// cannot be created is a failure.
struct UinputDeviceTest : ::testing::Test {
    void SetUp() override {
        if (::access("/dev/uinput", W_OK) != 0) GTEST_SKIP() << "no usable /dev/uinput";
        auto created = UinputEventPoster::create();
        ASSERT_TRUE(created) << created.error().localizedDescription;
        poster = std::move(*created);
    }

    std::unique_ptr<UinputEventPoster> poster;
};

TEST_F(UinputDeviceTest, DeliversKeysAndButtonsThroughTheKeyboardAndMouseDevice) {
    // The node is opened before anything is posted, because an event node delivers to a reader
    // only what happens after it was opened.
    const int fd = openEventNodeNamed("Garvish Virtual Keyboard and Mouse");
    ASSERT_GE(fd, 0);
    poster->postKeyboardEvent({0, true});
    auto frame = readFrame(fd);
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].type, EV_KEY);
    EXPECT_EQ(frame[0].code, KEY_A);
    EXPECT_EQ(frame[0].value, 1);
    poster->postKeyboardEvent({0, false});
    // Reading one frame after each post keeps the reports in step with the calls.
    frame = readFrame(fd);
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].value, 0);

    poster->postMouseEvent({MouseEventType::RightMouseDown, {1, 1}, 1, 1});
    frame = readFrame(fd);
    // A single event in the frame shows that the place {1, 1} given with the press causes no
    // motion.
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].code, BTN_RIGHT);
    // Lets go of the button again, so the virtual device does not leave it held down.
    poster->postMouseEvent({MouseEventType::RightMouseUp, {1, 1}, 1, 1});
    ::close(fd);
}

TEST_F(UinputDeviceTest, MovesThePointerRelativelyInOneReportPerMotion) {
    const int fd = openEventNodeNamed("Garvish Virtual Keyboard and Mouse");
    ASSERT_GE(fd, 0);
    // The last two numbers are the motion. Only they reach the device, as 7 and -3, while the
    // place {100, 50} does not appear in the frame.
    poster->postMouseEvent({MouseEventType::MouseMoved, {100, 50}, 0, 0, 7, -3});
    const auto frame = readFrame(fd);
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].type, EV_REL);
    EXPECT_EQ(frame[0].code, REL_X);
    EXPECT_EQ(frame[0].value, 7);
    EXPECT_EQ(frame[1].code, REL_Y);
    EXPECT_EQ(frame[1].value, -3);
    ::close(fd);
}

}  // namespace
}  // namespace garvish
