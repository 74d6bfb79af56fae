// Runs against a bare X server (Xvfb, started by ctest through xvfb-run). The test moves the
// pointer itself and plays the desktop's settings manager.
// gtest comes first: Xlib defines None as a macro, which gtest uses as a name.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
// clang-format on

#include <cstdlib>

#include "platform/linux/x11/x11_double_click_setting.h"
#include "platform/linux/x11/x11_pointer_screen.h"
#include "platform/linux/x11/x11_startup_notification.h"
#include "xsettings_builder.h"

namespace garvish {
namespace {

class X11DesktopTest : public testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        if (!display) GTEST_SKIP() << "no X display";
        root = DefaultRootWindow(display);
        width = DisplayWidth(display, DefaultScreen(display));
        height = DisplayHeight(display, DefaultScreen(display));
    }
    void TearDown() override {
        if (display) XCloseDisplay(display);
    }

    Display* display = nullptr;
    Window root = 0;
    int width = 0;
    int height = 0;
};

TEST_F(X11DesktopTest, AnswersThePointerWithTheOriginAtTheBottomLeft) {
    X11PointerScreen screen;
    const auto frame = screen.mainScreenFrame();
    ASSERT_TRUE(frame);
    const Rect main = *frame;
    EXPECT_EQ(main.origin, (Point{0, 0}));
    EXPECT_GT(main.size.width, 0);
    EXPECT_LE(main.size.width, width);
    EXPECT_LE(main.size.height, height);

    XWarpPointer(display, None, root, 0, 0, 0, 0, 30, 40);
    XSync(display, False);
    const auto location = screen.mouseLocation();
    ASSERT_TRUE(location);
    EXPECT_EQ(*location, (Point{30, main.size.height - 40}));

    EXPECT_TRUE(screen.pressedMouseButtons().ok());  // a value, not an error
    EXPECT_EQ(*screen.pressedMouseButtons(), 0u);
}

TEST_F(X11DesktopTest, ReadsTheDoubleClickTimeFromTheSettingsManager) {
    X11DoubleClickSetting setting;
    EXPECT_EQ(setting.doubleClickSeconds(), std::nullopt);  // no manager yet

    const Window manager = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom selection = XInternAtom(display, "_XSETTINGS_S0", False);
    const Atom property = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    const auto data = SettingsBuilder(false)
                          .string("Net/ThemeName", "Adwaita")
                          .integer("Net/DoubleClickTime", 400)
                          .bytes();
    XChangeProperty(display, manager, property, property, 8, PropModeReplace, data.data(),
                    static_cast<int>(data.size()));
    XSetSelectionOwner(display, selection, manager, CurrentTime);
    XSync(display, False);

    const auto seconds = setting.doubleClickSeconds();
    ASSERT_TRUE(seconds.has_value());
    EXPECT_DOUBLE_EQ(*seconds, 0.4);
    XDestroyWindow(display, manager);
    XSync(display, False);
}

// A launcher watches the root window for the startup-notification messages: the running
// garvish ends a later start's launch with "remove", whatever the id holds.
TEST_F(X11DesktopTest, EndsALaunchWithTheRemoveMessage) {
    XSelectInput(display, root, PropertyChangeMask);
    XSync(display, False);
    const std::string id = "launcher-7-host-garvish-0_TIME1234 \"quoted\" back\\slash";
    ASSERT_TRUE(completeX11StartupNotification(id));
    XSync(display, False);  // the messages, sent and synced by the other connection, are here

    const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
    std::string text;
    bool ended = false;
    while (!ended && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != ClientMessage) continue;
        const Atom type = event.xclient.message_type;
        ASSERT_TRUE(type == (text.empty() ? begin : more));
        for (int i = 0; i < 20 && !ended; ++i) {
            if (event.xclient.data.b[i] == '\0')
                ended = true;
            else
                text += event.xclient.data.b[i];
        }
    }
    XSelectInput(display, root, NoEventMask);
    EXPECT_TRUE(ended);
    EXPECT_EQ(text, startupRemoveMessage(id));
    EXPECT_EQ(text,
              "remove: ID=\"launcher-7-host-garvish-0_TIME1234 \\\"quoted\\\" back\\\\slash\"");
}

}  // namespace
}  // namespace garvish
