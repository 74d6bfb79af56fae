// The X11 marker where no X display can be reached: a Wayland session without XWayland, or a
// console. Needs no X server.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "foundation/log.h"
#include "foundation/manual_run_loop.h"
#include "overlay/mouse_cursor.h"
#include "platform/linux/x11/x11_pointer_overlay.h"

namespace garvish {
namespace {

// Sets (or with nullopt unsets) an environment variable for the life of a scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // Copied into a string, because the pointer from getenv may not survive the setenv or
        // unsetenv below.
        if (const char* old = getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        // A variable that was unset before is unset again, not left behind as an empty one.
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(X11PointerOverlayWithoutDisplayTest, SaysWhyInOneLineAndStaysOff) {
    struct Case {
        const char* what;
        std::optional<std::string> display;
        std::optional<std::string> session;
        const char* reason;
    };
    // The first two cases both lack a display and differ only in the session type, which alone
    // decides the reason given.
    const Case cases[] = {
        {"Wayland without XWayland", std::nullopt, "wayland",
         "not available: this is a Wayland session and no XWayland display is set"},
        {"no display at all", std::nullopt, "tty", "not available: no X display is set"},
        {"an X display that is gone", ":9876", "x11",
         "not available: the X display \":9876\" cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The variables are set before the overlay is created and restored after the cursor is
        // gone, since locals are destroyed in reverse order.
        ScopedEnv display("DISPLAY", c.display);
        ScopedEnv session("XDG_SESSION_TYPE", c.session);
        // Unset in every case, so that a value from the desktop running the tests cannot influence
        // the reason.
        ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
        auto log = std::make_shared<RecordingLogSink>();
        ScopedLogSink scoped(log);
        ManualRunLoop loop;
        NotificationCenter center;
        NotificationRecorder recorder(center);
        MouseCursor cursor(std::make_shared<X11PointerOverlay>(loop), center);

        cursor.setEnabled(true);
        EXPECT_FALSE(cursor.isEnabled());
        EXPECT_TRUE(recorder.notifications().empty());
        // A failed start must leave no watch behind on the loop.
        EXPECT_EQ(loop.watchCount(), 0u);
        // An ASSERT, since the next check reads the first message when it fails.
        ASSERT_EQ(log->messages().size(), 1u);
        EXPECT_TRUE(log->contains(c.reason)) << log->messages()[0];
    }
}

}  // namespace
}  // namespace garvish
