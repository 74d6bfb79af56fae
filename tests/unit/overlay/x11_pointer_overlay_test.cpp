// Runs against a bare X server (Xvfb with a 24-bit screen, started by ctest through
// xvfb-run). xdotool plays the user's mouse; the test looks at the marker window from a
// connection of its own, as any other client would, and reads the screen back.
// A mouse moves the pointer by relative motion ("mousemove_relative"); xdotool's absolute
// "mousemove" warps the pointer, which is no device motion, so it only sets the scene.
// gtest comes first: Xlib defines None as a macro, which gtest uses as a name.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "foundation/epoll_run_loop.h"
#include "overlay/mouse_cursor.h"
#include "platform/linux/x11/x11_pointer_overlay.h"

extern char** environ;

namespace garvish {
namespace {

using namespace std::chrono_literals;

struct Rgb {
    double red = 0, green = 0, blue = 0;  // 0..255
};

class X11PointerOverlayTest : public testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        if (!display) GTEST_SKIP() << "no X display";
        if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "no xdotool";
        root = DefaultRootWindow(display);
        xdotool("mousemove 400 300");
        cursor = std::make_unique<MouseCursor>(std::make_shared<X11PointerOverlay>(loop), center);
    }
    void TearDown() override {
        cursor.reset();
        stopCompositor();
        if (display) XCloseDisplay(display);
    }

    static void xdotool(const std::string& arguments) {
        ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
    }

    // One pass of the loop once something is ready: what a single frame may do at most.
    void onePass() { loop.runOnce(2000ms); }
    void settle() {
        for (int i = 0; i < 20; ++i) loop.runOnce(20ms);
    }

    // The marker window as another client sees it.
    struct Marker {
        Window window = 0;
        int x = 0, y = 0, width = 0, height = 0, depth = 0;
        bool viewable = false;
    };
    std::optional<Marker> marker() {
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        std::optional<Marker> found;
        if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return found;
        for (unsigned int i = 0; i < count; ++i) {
            XClassHint hint{};
            if (!XGetClassHint(display, children[i], &hint)) continue;
            const bool ours =
                hint.res_name && std::string(hint.res_name) == "garvish-pointer-marker";
            if (hint.res_name) XFree(hint.res_name);
            if (hint.res_class) XFree(hint.res_class);
            XWindowAttributes a{};
            if (!ours || !XGetWindowAttributes(display, children[i], &a)) continue;
            found = Marker{
                children[i], a.x, a.y, a.width, a.height, a.depth, a.map_state == IsViewable};
            EXPECT_TRUE(a.override_redirect);
        }
        if (children) XFree(children);
        return found;
    }

    // A window's place among the root's children, from the bottom.
    int stackingIndex(Window window) {
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        int index = -1;
        if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return index;
        for (unsigned int i = 0; i < count; ++i)
            if (children[i] == window) index = static_cast<int>(i);
        if (children) XFree(children);
        return index;
    }

    // Where the pointer is now, as the server says.
    std::pair<int, int> pointer() {
        Window r = 0, child = 0;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned int buttons = 0;
        XQueryPointer(display, root, &r, &child, &x, &y, &wx, &wy, &buttons);
        return {x, y};
    }

    // The mouse moves by (dx, dy), as a mouse does; answers where the pointer ended.
    std::pair<int, int> moveBy(int dx, int dy) {
        xdotool("mousemove_relative -- " + std::to_string(dx) + " " + std::to_string(dy));
        return pointer();
    }

    void expectMarkerAt(std::pair<int, int> at) { expectMarkerAt(at.first, at.second); }
    void expectMarkerAt(int pointerX, int pointerY) {
        auto m = marker();
        ASSERT_TRUE(m);
        EXPECT_TRUE(m->viewable);
        EXPECT_EQ(m->x, pointerX - 35);
        EXPECT_EQ(m->y, pointerY - 35);
        EXPECT_EQ(m->width, 70);
        EXPECT_EQ(m->height, 70);
    }

    void startCompositor() {
        char name[] = "xcompmgr";
        char* argv[] = {name, nullptr};
        if (posix_spawnp(&compositor, "xcompmgr", nullptr, nullptr, argv, environ) != 0) {
            compositor = 0;
            GTEST_SKIP() << "no xcompmgr";
        }
        const Atom selection = XInternAtom(display, "_NET_WM_CM_S0", False);
        for (int i = 0; i < 300 && XGetSelectionOwner(display, selection) == None; ++i)
            std::this_thread::sleep_for(10ms);
        ASSERT_NE(XGetSelectionOwner(display, selection), static_cast<Window>(None));
    }
    void stopCompositor() {
        if (compositor <= 0) return;
        kill(compositor, SIGTERM);
        waitpid(compositor, nullptr, 0);
        compositor = 0;
    }

    // The screen's pixel at (x, y).
    Rgb pixel(int x, int y) {
        XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return {};
        const unsigned long value = XGetPixel(image, 0, 0);
        auto component = [&](unsigned long mask) {
            int shift = 0;
            while (!((mask >> shift) & 1)) ++shift;
            return double((value & mask) >> shift) * 255.0 / double(mask >> shift);
        };
        Rgb rgb{component(image->red_mask), component(image->green_mask),
                component(image->blue_mask)};
        XDestroyImage(image);
        return rgb;
    }

    Display* display = nullptr;
    Window root = 0;
    EpollRunLoop loop;
    NotificationCenter center;
    std::unique_ptr<MouseCursor> cursor;
    pid_t compositor = 0;
};

TEST_F(X11PointerOverlayTest, FollowsThePointerWithinOnePassOfTheLoop) {
    cursor->setEnabled(true);
    ASSERT_TRUE(cursor->isEnabled());
    settle();
    expectMarkerAt(400, 300);
    // Small and large steps in every direction, and against the screen's edges.
    const std::pair<int, int> moves[] = {{1, 0},       {0, -1}, {-3, 2},    {40, 25},
                                         {-900, -900}, {2, 2},  {900, 900}, {-120, -60}};
    for (auto [dx, dy] : moves) {
        SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
        const auto at = moveBy(dx, dy);
        onePass();
        expectMarkerAt(at);
    }
    EXPECT_EQ(marker()->x, pointer().first - 35);
}

TEST_F(X11PointerOverlayTest, FollowsDragsWithEveryButtonAndDuringAnotherClientsGrab) {
    cursor->setEnabled(true);
    settle();
    for (int button : {1, 2, 3}) {
        SCOPED_TRACE("button " + std::to_string(button));
        xdotool("mousedown " + std::to_string(button));
        settle();
        const auto at = moveBy(-30, 3 * button);
        onePass();
        expectMarkerAt(at);
        xdotool("mouseup " + std::to_string(button));
        settle();
    }
    // A client that grabs the pointer (a window manager moving a window, a menu) gets the
    // ordinary motion events; the raw ones still reach the marker.
    const Window grabber = XCreateSimpleWindow(display, root, 0, 0, 640, 480, 0, 0, 0);
    XMapWindow(display, grabber);
    XSync(display, False);
    ASSERT_EQ(XGrabPointer(display, grabber, False, PointerMotionMask | ButtonPressMask,
                           GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
              GrabSuccess);
    XSync(display, False);
    settle();
    const auto at = moveBy(15, -12);
    onePass();
    expectMarkerAt(at);
    // The grabber's window was mapped after the marker; the motion brought the marker back
    // above it.
    EXPECT_GT(stackingIndex(marker()->window), stackingIndex(grabber));
    XUngrabPointer(display, CurrentTime);
    XDestroyWindow(display, grabber);
    XSync(display, False);
}

TEST_F(X11PointerOverlayTest, OffAndOnAgainReusesTheWindowAtTheCurrentPointer) {
    cursor->setEnabled(true);
    settle();
    auto first = marker();
    ASSERT_TRUE(first);
    cursor->setEnabled(false);
    settle();
    auto hidden = marker();
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->viewable);

    xdotool("mousemove 500 50");
    const auto at = moveBy(3, 4);
    settle();
    EXPECT_EQ(marker()->x, first->x) << "not moved while off";

    cursor->setEnabled(true);
    settle();
    expectMarkerAt(at);
    EXPECT_EQ(marker()->window, first->window);
}

// A still pointer lets the loop sleep: no timer, and the connection is not readable.
TEST_F(X11PointerOverlayTest, AStillPointerWakesNothing) {
    cursor->setEnabled(true);
    const auto at = moveBy(-20, -20);
    settle();
    expectMarkerAt(at);
    EXPECT_EQ(loop.timerCount(), 0u);
    const auto start = std::chrono::steady_clock::now();
    loop.runOnce(400ms);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 390ms) << "the loop was woken";
    expectMarkerAt(at);
}

TEST_F(X11PointerOverlayTest, MovesTheWindowAtMostOncePerMotion) {
    cursor->setEnabled(true);
    settle();
    auto m = marker();
    ASSERT_TRUE(m);
    XSelectInput(display, m->window, StructureNotifyMask);
    XSync(display, False);

    constexpr int kMotions = 30;
    std::string chain;
    for (int i = 1; i <= kMotions; ++i)
        chain += " mousemove_relative -- " + std::string(i % 2 ? "3 1" : "-1 2");
    xdotool(chain);
    const auto at = pointer();
    ASSERT_TRUE(loop.runUntil(
        [&] {
            auto now = marker();
            return now && now->x == at.first - 35 && now->y == at.second - 35;
        },
        5000ms));
    settle();
    expectMarkerAt(at);

    XSync(display, False);
    int configures = 0;
    XEvent event;
    while (XCheckTypedWindowEvent(display, m->window, ConfigureNotify, &event)) ++configures;
    // A burst read at once moves the window once.
    RecordProperty("window_moves_for_a_burst", configures);
    EXPECT_GE(configures, 1);
    EXPECT_LE(configures, kMotions);

    // Motions one at a time: exactly one move each.
    constexpr int kSpaced = 8;
    for (int i = 0; i < kSpaced; ++i) {
        const auto step = moveBy(i % 2 ? -2 : 3, 1);
        onePass();
        expectMarkerAt(step);
    }
    XSync(display, False);
    configures = 0;
    while (XCheckTypedWindowEvent(display, m->window, ConfigureNotify, &event)) ++configures;
    EXPECT_EQ(configures, kSpaced);
}

// What the screen shows along the four axes from the marker's centre. A pixel k steps from
// the centre covers the distances k to k + 1; `shown` is the colour laid over the
// background, premultiplied, with its opacity.
struct RingSample {
    int step;
    Rgb shownOpaque;  // without compositing (0..1 components)
    double opaqueAlpha;
    Rgb shownTranslucent;
    double translucentAlpha;
    bool dithered;  // the translucent red ring: every other pixel without compositing
};

const RingSample kRingSamples[] = {
    {0, {}, 0, {}, 0, false},
    {5, {}, 0, {}, 0, false},
    {6, {0, 0, 0}, 1, {0, 0, 0}, 0.5, false},  // inner black circle, half on each pixel
    {7, {0, 0, 0}, 1, {0, 0, 0}, 0.5, false},
    {8, {}, 0, {}, 0, false},                // clear between black and white
    {9, {1, 1, 1}, 1, {1, 1, 1}, 1, false},  // inner white circle
    {10, {1, 1, 1}, 1, {1, 1, 1}, 1, false},
    {12, {0.95, 0.25, 0.25}, 1, {0.5225, 0.1375, 0.1375}, 0.55, true},  // the red ring
    {20, {0.95, 0.25, 0.25}, 1, {0.5225, 0.1375, 0.1375}, 0.55, true},
    {25, {0.95, 0.25, 0.25}, 1, {0.5225, 0.1375, 0.1375}, 0.55, true},
    {28, {1, 1, 1}, 1, {1, 1, 1}, 1, false},  // outer white circle
    {30, {1, 1, 1}, 1, {1, 1, 1}, 1, false},
    {31, {0, 0, 0}, 1, {0.5, 0.5, 0.5}, 1, false},  // outer black over white
    {32, {0, 0, 0}, 1, {0.25, 0.25, 0.25}, 0.75, false},
    {33, {}, 0, {}, 0, false},
    {34, {}, 0, {}, 0, false},
};

class X11PointerOverlayPictureTest : public X11PointerOverlayTest {
protected:
    void checkRings(bool composited, const std::string& name) {
        auto m = marker();
        ASSERT_TRUE(m);
        ASSERT_EQ(m->depth, composited ? 32 : DefaultDepth(display, DefaultScreen(display)));
        // The background is one colour: read it beside the window.
        const Rgb background = pixel(m->x - 5, m->y - 5);
        const double tolerance = composited ? 14 : 4;
        auto expectColour = [&](int wx, int wy, Rgb shown, double alpha, const std::string& where) {
            const Rgb got = pixel(m->x + wx, m->y + wy);
            const Rgb want{shown.red * 255 + (1 - alpha) * background.red,
                           shown.green * 255 + (1 - alpha) * background.green,
                           shown.blue * 255 + (1 - alpha) * background.blue};
            EXPECT_NEAR(got.red, want.red, tolerance) << name << " " << where;
            EXPECT_NEAR(got.green, want.green, tolerance) << name << " " << where;
            EXPECT_NEAR(got.blue, want.blue, tolerance) << name << " " << where;
        };
        for (const RingSample& s : kRingSamples) {
            // Right, left, down and up from the centre (35, 35) of the 70 x 70 window.
            const std::pair<int, int> pixels[] = {
                {35 + s.step, 35}, {34 - s.step, 35}, {35, 35 + s.step}, {35, 34 - s.step}};
            for (auto [wx, wy] : pixels) {
                const std::string where = "step " + std::to_string(s.step) + " at " +
                                          std::to_string(wx) + "," + std::to_string(wy);
                if (composited) {
                    expectColour(wx, wy, s.shownTranslucent, s.translucentAlpha, where);
                } else {
                    const bool painted = !s.dithered || (wx + wy) % 2 == 0;
                    expectColour(wx, wy, painted ? s.shownOpaque : Rgb{},
                                 painted ? s.opaqueAlpha : 0, where);
                }
            }
        }
        // No square: the corners show what is behind.
        for (auto [wx, wy] : {std::pair{0, 0}, {69, 0}, {0, 69}, {69, 69}, {5, 5}})
            expectColour(wx, wy, {}, 0, "corner " + std::to_string(wx) + "," + std::to_string(wy));
    }

    // Waits for the compositing manager to paint the marker: the red ring shows on the
    // screen, and stays as it is.
    void waitForPaint() {
        auto m = marker();
        ASSERT_TRUE(m);
        const Rgb background = pixel(m->x - 5, m->y - 5);
        for (int i = 0; i < 100; ++i) {
            settle();
            const Rgb ring = pixel(m->x + 55, m->y + 35);
            if (std::abs(ring.red - background.red) > 40) break;
        }
        settle();
    }
};

TEST_F(X11PointerOverlayPictureTest, ShapedWithoutACompositingManager) {
    XSetWindowBackground(display, root, 0x3060a0);
    XClearWindow(display, root);
    XSync(display, False);
    xdotool("mousemove 300 200");
    cursor->setEnabled(true);
    settle();
    XSync(display, False);
    checkRings(false, "shaped");
}

TEST_F(X11PointerOverlayPictureTest, TranslucentWithACompositingManagerAndBackWhenItStops) {
    XSetWindowBackground(display, root, 0x3060a0);
    XClearWindow(display, root);
    XSync(display, False);
    xdotool("mousemove 300 200");
    cursor->setEnabled(true);
    settle();
    const Window shaped = marker()->window;

    // A compositing manager starting while the marker shows: it becomes a 32-bit window.
    startCompositor();
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(loop.runUntil([&] { return marker() && marker()->depth == 32; }, 3000ms));
    EXPECT_NE(marker()->window, shaped);
    waitForPaint();
    expectMarkerAt(300, 200);
    checkRings(true, "composited");

    stopCompositor();
    ASSERT_TRUE(loop.runUntil([&] { return marker() && marker()->depth != 32; }, 3000ms));
    settle();
    expectMarkerAt(300, 200);
    XClearWindow(display, root);
    XSync(display, False);
    settle();
    checkRings(false, "shaped again");
}

}  // namespace
}  // namespace garvish
