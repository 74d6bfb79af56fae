#include <gtest/gtest.h>

#include "platform/linux/x11/x11_double_click_setting.h"
#include "platform/linux/x11/x11_pointer_screen.h"

namespace garvish {
namespace {

// A display name no X server answers to: every question gets a clear error, not a crash.
constexpr const char* kNoServer = "unix:/nonexistent/garvish-test-display:99";

TEST(X11WithoutADisplay, AnswersErrorsThatSayWhichDisplayCouldNotBeOpened) {
    X11PointerScreen screen(kNoServer);
    const auto location = screen.mouseLocation();
    ASSERT_FALSE(location);
    EXPECT_EQ(location.error().domain, "Garvish.X11");
    EXPECT_NE(location.error().localizedDescription.find(kNoServer), std::string::npos);
    EXPECT_FALSE(screen.mainScreenFrame());
    EXPECT_FALSE(screen.pressedMouseButtons());
}

TEST(X11WithoutADisplay, HasNoDoubleClickSetting) {
    X11DoubleClickSetting setting(kNoServer);
    EXPECT_EQ(setting.doubleClickSeconds(), std::nullopt);
}

}  // namespace
}  // namespace garvish
