/*
 * Drives a MouseCursor against a fake desktop and checks what it posts, logs and does to its
 * marker window. A test moves the fake pointer or switches the cursor, then reads the window state
 * and the recorded notifications. Both go through one notification center, so a test can also post
 * to it directly. Enabling itself posts and moves the window, which is why many tests clear the
 * recorder or note the move count before the step they measure.
 */
#include "overlay/mouse_cursor.h"

#include <gtest/gtest.h>

#include "foundation/log.h"
#include "overlay/mouse_cursor_pointer_view.h"
#include "platform/fake/fake_pointer_overlay.h"

namespace garvish {
namespace {

// The members' order matters: the recorder and the log sink stand before the cursor, so they catch
// what its constructor does, and they outlive it because members are destroyed in reverse.
class MouseCursorTest : public testing::Test {
protected:
    std::shared_ptr<FakePointerOverlay> desktop = std::make_shared<FakePointerOverlay>();
    NotificationCenter center;
    NotificationRecorder recorder{center};
    std::shared_ptr<RecordingLogSink> log = std::make_shared<RecordingLogSink>();
    ScopedLogSink scopedLog{log};
    MouseCursor cursor{desktop, center};

    // Tests call this before the cursor is ever switched on, so it relies on the fake holding a
    // window state from the start.
    const FakePointerOverlay::WindowState& window() const { return *desktop->window; }
};

TEST_F(MouseCursorTest, StartsOffWithNothingShownAndNothingPosted) {
    EXPECT_FALSE(cursor.isEnabled());
    EXPECT_FALSE(window().visible);
    EXPECT_TRUE(recorder.notifications().empty());
}

TEST_F(MouseCursorTest, SwitchingToTheCurrentStatePostsNothing) {
    cursor.setEnabled(false);
    EXPECT_TRUE(recorder.notifications().empty()) << "off while off";

    cursor.setEnabled(true);
    // Comparing the whole list of names also proves that switching on posts no position of its
    // own.
    ASSERT_EQ(recorder.names(),
              std::vector<std::string>{kMousePositionEventTapEnabledStateChangedNotification});
    recorder.clear();
    cursor.setEnabled(true);
    EXPECT_TRUE(recorder.notifications().empty()) << "on while on";
    EXPECT_TRUE(cursor.isEnabled());
}

TEST_F(MouseCursorTest, TheEnabledNotificationCarriesTheNewStateAndTheTap) {
    std::vector<bool> states;
    std::vector<const void*> senders;
    // Declared after the two vectors its callback refers to, so it is destroyed before them.
    Observation observation = center.addObserver(
        kMousePositionEventTapEnabledStateChangedNotification, nullptr, [&](const Notification& n) {
            // at() throws when the key is missing and any_cast when the value is not exactly a
            // bool, so either mistake fails the test.
            states.push_back(std::any_cast<bool>(n.userInfo.at(kMousePositionEventTapEnabledKey)));
            senders.push_back(n.object);
        });
    cursor.setEnabled(true);
    cursor.setEnabled(false);
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    ASSERT_EQ(senders.size(), 2u);
    EXPECT_NE(senders[0], nullptr);
    // Both posts must name the same sender, so an observer can filter on it across switches.
    EXPECT_EQ(senders[0], senders[1]);
}

TEST_F(MouseCursorTest, EveryMotionIsPostedWithItsPosition) {
    cursor.setEnabled(true);
    recorder.clear();
    desktop->movePointer({12, 34});
    ASSERT_EQ(recorder.notifications().size(), 1u);
    const Notification& moved = recorder.notifications()[0];
    EXPECT_EQ(moved.name, kMousePositionEventTapMousePositionChangedNotification);
    EXPECT_EQ(std::any_cast<Point>(moved.userInfo.at(kMousePositionEventTapMousePositionKey)),
              (Point{12, 34}));
}

// The window's origin is the pointer less half the 70 x 70 window, in the screen's own
// top-left space, also at the edges and between pixels.
TEST_F(MouseCursorTest, KeepsTheWindowCentredOnThePointer) {
    struct Case {
        Point pointer;
        Point origin;
    };
    // The origin is neither clamped nor rounded: a pointer at (10.5, 20.25) gives (10.5 - 35,
    // 20.25 - 35) = (-24.5, -14.75).
    const Case cases[] = {
        {{100, 200}, {65, 165}},          {{0, 0}, {-35, -35}},
        {{1919, 1079}, {1884, 1044}},     {{35, 35}, {0, 0}},
        {{10.5, 20.25}, {-24.5, -14.75}}, {{-5, 3000}, {-40, 2965}},
    };
    cursor.setEnabled(true);
    for (const Case& c : cases) {
        desktop->movePointer(c.pointer);
        EXPECT_EQ(window().origin, c.origin) << c.pointer.x << "," << c.pointer.y;
    }
    EXPECT_EQ(window().size, (Size{70, 70}));
}

TEST_F(MouseCursorTest, ShowsTheWindowAtThePointerWhenSwitchedOn) {
    // No motion announces this position, so the cursor has to ask for it when switched on; waiting
    // for the first motion would leave the window elsewhere.
    desktop->setPointerWithoutMotion({300, 400});
    cursor.setEnabled(true);
    EXPECT_TRUE(window().visible);
    EXPECT_EQ(window().origin, (Point{265, 365}));
    ASSERT_GE(window().calls.size(), 2u);
    // Moved first, then brought to the front: it never shows at its old place.
    EXPECT_EQ(window().calls.back(), "front");
    // rfind with position 0 can match only at the start, so this tests for the prefix "move ".
    EXPECT_EQ(window().calls[window().calls.size() - 2].rfind("move ", 0), 0u);
}

TEST_F(MouseCursorTest, OffAndOnAgainReusesTheWindowAtTheCurrentPointer) {
    cursor.setEnabled(true);
    desktop->movePointer({50, 60});
    cursor.setEnabled(false);
    EXPECT_FALSE(window().visible);
    EXPECT_FALSE(desktop->following()) << "no motion is followed while off";

    // Motion while off moves nothing; switching on again places the window at the pointer.
    const int movesWhileOn = window().moves;
    desktop->movePointer({500, 600});
    EXPECT_EQ(window().moves, movesWhileOn);
    // Still (50 - 35, 60 - 35), from the last motion seen while on.
    EXPECT_EQ(window().origin, (Point{15, 25}));

    cursor.setEnabled(true);
    EXPECT_TRUE(window().visible);
    EXPECT_EQ(window().origin, (Point{465, 565}));
    // These counts cover both times the cursor was switched on, so the second one made nothing
    // new.
    EXPECT_EQ(desktop->windowsMade, 1);
    EXPECT_EQ(desktop->sourcesMade, 1);
}

TEST_F(MouseCursorTest, OneWindowMovePerMotion) {
    cursor.setEnabled(true);
    const int before = window().moves;
    // Every step has a new position, so no move can be skipped as a repeat. The casts are needed
    // because braces reject narrowing an int variable to double.
    for (int i = 1; i <= 25; ++i) desktop->movePointer({double(i), double(2 * i)});
    EXPECT_EQ(window().moves - before, 25);
}

TEST_F(MouseCursorTest, StaysOffAndSaysWhyInOneLineWithoutADesktop) {
    struct Case {
        const char* what;
        int failingWindows;
        int failingSources;
    };
    // Each counter is 1, so the first attempt fails and the second succeeds.
    for (const Case& c : {Case{"no window", 1, 0}, Case{"no motion source", 0, 1}}) {
        SCOPED_TRACE(c.what);
        auto desktopWithout = std::make_shared<FakePointerOverlay>();
        desktopWithout->failingWindows = c.failingWindows;
        desktopWithout->failingSources = c.failingSources;
        MouseCursor without(desktopWithout, center);
        // Cleared after construction, so the single line expected below comes from setEnabled
        // alone.
        log->clear();
        recorder.clear();

        without.setEnabled(true);
        EXPECT_FALSE(without.isEnabled());
        EXPECT_FALSE(desktopWithout->window->visible);
        EXPECT_TRUE(recorder.notifications().empty());
        ASSERT_EQ(log->messages().size(), 1u);
        EXPECT_TRUE(log->contains("pointer marker is not available: no X display"));

        // The next switch tries again and works once the desktop offers what is needed.
        without.setEnabled(true);
        EXPECT_TRUE(without.isEnabled());
        EXPECT_TRUE(desktopWithout->window->visible);
        // Totals over both attempts: the failed one leads to no second window or source.
        EXPECT_EQ(desktopWithout->windowsMade, 1);
        EXPECT_EQ(desktopWithout->sourcesMade, 1);
        without.setEnabled(false);
    }
}

TEST_F(MouseCursorTest, IgnoresNotificationsWithoutTheirValue) {
    cursor.setEnabled(true);
    const int before = window().moves;
    // Three bad posts: no position at all, a string where a Point belongs, and an int where a bool
    // belongs. std::any does not convert, so the int 1 does not count as true.
    center.post(kMousePositionEventTapMousePositionChangedNotification, nullptr, {});
    center.post(kMousePositionEventTapMousePositionChangedNotification, nullptr,
                {{kMousePositionEventTapMousePositionKey, std::string("1,2")}});
    center.post(kMousePositionEventTapEnabledStateChangedNotification, nullptr,
                {{kMousePositionEventTapEnabledKey, 1}});
    EXPECT_EQ(window().moves, before);
    EXPECT_TRUE(window().visible);
}

TEST(MouseCursorPointerViewTest, DrawsFiveRingsInOrder) {
    const OverlayPicture picture = MouseCursorPointerView::picture();
    EXPECT_EQ(picture.size, (Size{70, 70}));
    // Each entry is inset, colour and line width, and the radius is 35 less the inset: the red
    // ring has radius 20 and width 20, so it covers 10 to 30. Order matters because later circles
    // paint over earlier ones: the white ring at radius 30 covers 27.5 to 32.5 and hides the red's
    // outer edge.
    const std::vector<StrokedCircle> expected = {
        {15, {0.95, 0.25, 0.25, 0.55}, 20},
        {5, {1, 1, 1, 1}, 5},
        {25, {1, 1, 1, 1}, 2},
        {3, {0, 0, 0, 1}, 1},
        {28, {0, 0, 0, 1}, 1},
    };
    EXPECT_EQ(picture.circles, expected);
}

}  // namespace
}  // namespace garvish
