/*
 * Drives a mouse button output by hand and checks the events that a recording poster receives:
 * click states, event types, places and the saved form. A test first builds an OutputTestContext,
 * since the outputs post to whatever context is installed, then sets the fake pointer and manual
 * clock, switches the output on and off with setRunning, and reads the events back. Switching on
 * posts the press and switching off posts the release. Time moves only when a test advances the
 * clock, so the edges of the double-click window can be hit exactly.
 */
#include <gtest/gtest.h>

#include "mapping/output_mouse_button.h"
#include "output_test_context.h"

namespace garvish {
namespace {

// Keeps posting order and leaves releases out, so a whole click adds one number to the result.
std::vector<std::int64_t> clickStatesOfPresses(const RecordingEventPoster& events) {
    std::vector<std::int64_t> states;
    for (const auto& event : events.eventsOf<MouseEvent>())
        if (isMouseDown(event.type)) states.push_back(event.clickState);
    return states;
}

// One press and one release with no time passing between them. The local engine can be thrown away
// because the events go to the installed context, and their place comes from the context's
// pointer, not from the engine.
void click(GXOutput& output) {
    PointerOnlyEngine engine;
    output.setRunning(true, engine);
    output.setRunning(false, engine);
}

TEST(MouseButtonClicks, CountOneTwoThreeThenStartOverAtAnUnmovedPointer) {
    OutputTestContext ctx;
    ctx.pointer->setLocation({300, 200});
    GXOutputMouseButton button(0);
    // Each press comes 0.1 s after the last release, well inside the 0.5 s window. The fourth
    // press reports 1 rather than 4, because the count starts over after a triple click.
    for (int i = 0; i < 4; ++i) {
        click(button);
        ctx.clock.advance(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(clickStatesOfPresses(*ctx.events), (std::vector<std::int64_t>{1, 2, 3, 1}));
}

TEST(MouseButtonClicks, ReleaseCarriesTheClickStateOfThePressBeforeIt) {
    OutputTestContext ctx;
    GXOutputMouseButton button(0);
    click(button);
    click(button);
    // Two clicks give down, up, down, up, so the releases sit at indexes 1 and 3.
    const auto events = ctx.events->eventsOf<MouseEvent>();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1].type, MouseEventType::LeftMouseUp);
    EXPECT_EQ(events[1].clickState, 1);
    EXPECT_EQ(events[3].type, MouseEventType::LeftMouseUp);
    EXPECT_EQ(events[3].clickState, 2);
}

// What happens between the first click and the second press, and the state the second
// press gets.
struct ResetCase {
    const char* what;
    // Counted from the release of the first click, as the clock stands still during the click
    // itself.
    double secondsBetween;
    Point secondPressAt;
    std::int64_t expected;
};

// The window includes its end: a gap of 0.5 s still makes a double click, while 0.5001 s does not.
// There is no tolerance for movement, so a shift of 0.25 points on either axis is enough to start
// over at 1.
TEST(MouseButtonClicks, StartOverWhenTheWindowClosedOrThePointerMovedAtAll) {
    const Point at{300, 200};
    const std::vector<ResetCase> cases = {
        {"within the window", 0.4, at, 2},
        {"at the very end of the window", 0.5, at, 2},
        {"just after the window", 0.5001, at, 1},
        {"long after", 10, at, 1},
        {"moved by a fraction of a point in x", 0.1, {300.25, 200}, 1},
        {"moved by a fraction of a point in y", 0.1, {300, 199.75}, 1},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so that no clock time, click count or recorded event carries
        // over.
        OutputTestContext ctx;  // interval 0.5 s
        ctx.pointer->setLocation(at);
        GXOutputMouseButton button(1);
        click(button);
        ctx.clock.advance(std::chrono::duration<double>(c.secondsBetween));
        ctx.pointer->setLocation(c.secondPressAt);
        // The release is left out because only the states of presses are compared.
        button.setRunning(true, ctx.engine);
        EXPECT_EQ(clickStatesOfPresses(*ctx.events), (std::vector<std::int64_t>{1, c.expected}))
            << c.what;
    }
}

// A press at {0, 0} must not pass for the repeat of an earlier click that never happened. The up
// time stays empty until the first release.
TEST(MouseButtonClicks, TheFirstPressOfANewOutputIsASingleClickEvenAtTheOrigin) {
    OutputTestContext ctx;
    ctx.pointer->setLocation({0, 0});
    GXOutputMouseButton button(0);
    button.setRunning(true, ctx.engine);
    EXPECT_EQ(button.clickCount(), 1);
    EXPECT_FALSE(button.upTime().has_value());
    EXPECT_EQ(button.clickPosition(), (Point{0, 0}));
}

// Both clicks fall at the same place and time, so a count shared between the outputs would give 1,
// 2 instead of 1, 1.
TEST(MouseButtonClicks, EachOutputCountsItsOwnClicks) {
    OutputTestContext ctx;
    GXOutputMouseButton first(0), second(0);
    click(first);
    click(second);
    EXPECT_EQ(clickStatesOfPresses(*ctx.events), (std::vector<std::int64_t>{1, 1}));
}

TEST(MouseButtonClicks, ReleaseOpensAWindowOfTheDoubleClickInterval) {
    OutputTestContext ctx;
    GXOutputMouseButton button(0);
    button.setRunning(true, ctx.engine);
    // Read before the release, but still the release time, because the manual clock does not move
    // in between. The up time is therefore the end of the window, 0.5 s later, and not the moment
    // of release.
    const auto releasedAt = ctx.clock.now();
    button.setRunning(false, ctx.engine);
    ASSERT_TRUE(button.upTime().has_value());
    EXPECT_DOUBLE_EQ(secondsBetween(releasedAt, *button.upTime()), 0.5);
}

struct ButtonTypeCase {
    std::uint32_t button;
    MouseEventType down;
    MouseEventType up;
};

// Buttons 0 and 1 have event types of their own, while 2, 3 and 31 share the Other types. Only the
// number carried in the event tells those apart.
TEST(MouseButtonEvents, UseTheEventTypesOfTheirButtonAndCarryTheButtonNumber) {
    const std::vector<ButtonTypeCase> cases = {
        {0, MouseEventType::LeftMouseDown, MouseEventType::LeftMouseUp},
        {1, MouseEventType::RightMouseDown, MouseEventType::RightMouseUp},
        {2, MouseEventType::OtherMouseDown, MouseEventType::OtherMouseUp},
        {3, MouseEventType::OtherMouseDown, MouseEventType::OtherMouseUp},
        {31, MouseEventType::OtherMouseDown, MouseEventType::OtherMouseUp},
    };
    for (const auto& c : cases) {
        OutputTestContext ctx;
        GXOutputMouseButton button(c.button);
        click(button);
        const auto events = ctx.events->eventsOf<MouseEvent>();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].type, c.down) << c.button;
        EXPECT_EQ(events[0].button, c.button);
        EXPECT_EQ(events[1].type, c.up) << c.button;
        EXPECT_EQ(events[1].button, c.button);
    }
}

TEST(MouseButtonEvents, ArePlacedAtThePointerInTheEventSpace) {
    OutputTestContext ctx;
    ctx.pointer->setMainScreen({1920, 1080});
    ctx.pointer->setLocation({300, 200});  // global: 200 points above the bottom
    GXOutputMouseButton button(0);
    button.setRunning(true, ctx.engine);
    // Moving between press and release shows that each event takes the pointer's place at its own
    // moment. The event space counts y from the top: 1080 - 200 = 880 for the press and 1080 - 100
    // = 980 for the release.
    ctx.pointer->setLocation({310, 100});
    button.setRunning(false, ctx.engine);
    const auto events = ctx.events->eventsOf<MouseEvent>();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].location, (Point{300, 880}));
    EXPECT_EQ(events[1].location, (Point{310, 980}));
    // The click position keeps the press's place in global coordinates, with y not flipped, and
    // the release does not change it.
    EXPECT_EQ(button.clickPosition(), (Point{300, 200}));
}

TEST(MouseButtonEvents, WithoutADesktopStayAtTheLastPostedPlace) {
    OutputTestContext ctx;
    ctx.pointer->setConnected(false);
    // Gives the poster a last posted place to fall back on. This move is event 0, so two clicks
    // bring the total to 5, the loop below starts at 1, and the second press is event 3.
    ctx.events->postMouseEvent(MouseEvent{MouseEventType::MouseMoved, {40, 60}});
    GXOutputMouseButton button(0);
    click(button);
    click(button);
    const auto events = ctx.events->eventsOf<MouseEvent>();
    ASSERT_EQ(events.size(), 5u);
    for (std::size_t i = 1; i < events.size(); ++i)
        EXPECT_EQ(events[i].location, (Point{40, 60})) << i;
    // The place does not drift, so the second click is a double click.
    EXPECT_EQ(events[3].clickState, 2);
}

TEST(DoubleClickInterval, IsTheDesktopSettingReadOnceAndOneSecondWhenMissingOrNotPositive) {
    const std::vector<std::pair<std::optional<double>, double>> cases = {
        {std::nullopt, 1.0}, {0.0, 1.0}, {-0.3, 1.0}, {0.25, 0.25}, {2.0, 2.0},
    };
    for (const auto& [setting, expected] : cases) {
        // The interval is kept after its first reading, so each setting needs a new context to be
        // seen at all.
        OutputTestContext ctx;
        ctx.doubleClick->setSeconds(setting);
        EXPECT_DOUBLE_EQ(GXOutputMouseButton::doubleClickInterval(), expected);
        ctx.doubleClick->setSeconds(3.0);  // later changes are not seen
        EXPECT_DOUBLE_EQ(GXOutputMouseButton::doubleClickInterval(), expected);
        // Two calls were made above, but the setting was asked for only once.
        EXPECT_EQ(ctx.doubleClick->reads(), 1);
    }
}

TEST(MouseButtonSerialization, HoldsOnlyTheButton) {
    OutputTestContext ctx;
    GXOutputMouseButton button(7);
    // Gives the output some click state, so that the comparison below would show any of it leaking
    // into the form.
    click(button);  // click counting is never written
    EXPECT_EQ(button.serialize(), (nlohmann::json{{"type", "mouse button"}, {"button", 7}}));
}

}  // namespace
}  // namespace garvish
