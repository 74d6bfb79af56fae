/*
 * Runs the mouse-move and mouse-scroll outputs against a recording event poster and checks what
 * they post, frame by frame. A mover's update adds its step to the engine's motion for the frame,
 * and endFrame posts the sum as whole-point deltas, so a frame is complete once endFrame has run.
 * The engine's own pointer location follows the motion but is clamped, which is why deltas and
 * locations are checked separately. Scroll outputs post without endFrame: in line mode from
 * setRunning, in smooth mode from update. Further tests read both kinds of output from JSON and
 * write them back.
 */
#include <gtest/gtest.h>

#include "engine_test_support.h"
#include "mapping/output.h"
#include "mapping/output_engine.h"
#include "mapping/output_mouse_move.h"
#include "mapping/output_mouse_scroll.h"
#include "unit/mapping/output_test_context.h"

namespace garvish {
namespace {

using namespace enginetest;

// The engine as the outputs see it: the shared pointer position and the frame's motion.

class MouseMoveTest : public testing::Test {
protected:
    // One frame of the given movers; answers the moved events it posted.
    std::vector<MouseEvent> frame(std::initializer_list<GXOutputMouseMove*> movers) {
        // The poster keeps its events across frames, so the earlier count marks where this frame's
        // own events begin.
        const auto before = out.poster->eventsOf<MouseEvent>().size();
        for (GXOutputMouseMove* mover : movers) mover->update(engine);
        // Posting waits for the end of the frame, so that movers on both axes can share one event.
        engine.endFrame();
        const auto all = out.poster->eventsOf<MouseEvent>();
        return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
    }
    // The deltas of `frames` frames of one mover, (x, y) per frame.
    std::vector<std::pair<std::int64_t, std::int64_t>> deltas(GXOutputMouseMove& mover,
                                                              int frames) {
        std::vector<std::pair<std::int64_t, std::int64_t>> found;
        for (int i = 0; i < frames; ++i) {
            const auto events = frame({&mover});
            // ASSERT_* needs a function returning void, so the failure is added by hand here. The
            // skipped frame leaves the result short, and the caller's comparison then fails as
            // well.
            if (events.size() != 1) {
                ADD_FAILURE() << "frame " << i << " posted " << events.size() << " events";
                continue;
            }
            EXPECT_EQ(events[0].type, MouseEventType::MouseMoved);
            found.emplace_back(events[0].deltaX, events[0].deltaY);
        }
        return found;
    }
    OutputServices out;
    // Starts with its pointer at (100, 100); the locations expected in the tests count from there.
    PointerOnlyEngine engine;
};

using Deltas = std::vector<std::pair<std::int64_t, std::int64_t>>;

// A step is speed times magnitude, and only whole points are posted. At 10 * 0.05 the sum runs
// 0.5, 1.0 (one point posted, nothing left), 0.5, hence the deltas 0, 1, 0. A frame without a
// whole point still posts an event with zero deltas, and deltas() relies on finding exactly one
// event per frame.
TEST_F(MouseMoveTest, PostsEachFramesStepAsRelativeMotionAlongItsAxis) {
    struct Case {
        std::int32_t axis;
        float speed, magnitude;
        Deltas expected;  // three frames; y downwards
    };
    for (const Case& c : {
             Case{GXOutputMouseMove::kRight, 10, 1.0f, {{10, 0}, {10, 0}, {10, 0}}},
             Case{GXOutputMouseMove::kRight, 10, 0.5f, {{5, 0}, {5, 0}, {5, 0}}},
             // Half a point a frame: a whole point every other frame, none lost.
             Case{GXOutputMouseMove::kRight, 10, 0.05f, {{0, 0}, {1, 0}, {0, 0}}},
             Case{GXOutputMouseMove::kLeft, 10, 1.0f, {{-10, 0}, {-10, 0}, {-10, 0}}},
             Case{GXOutputMouseMove::kLeft, 10, 0.05f, {{0, 0}, {-1, 0}, {0, 0}}},
             Case{GXOutputMouseMove::kUp, 10, 1.0f, {{0, -10}, {0, -10}, {0, -10}}},
             Case{GXOutputMouseMove::kDown, 10, 0.5f, {{0, 5}, {0, 5}, {0, 5}}},
             Case{GXOutputMouseMove::kDown, 4, 0.5f, {{0, 2}, {0, 2}, {0, 2}}},
             Case{7, 10, 1.0f, {{0, 0}, {0, 0}, {0, 0}}},  // no direction: still and harmless
         }) {
        // The cases share one engine, so a fraction left by one case is still there when the next
        // begins. The slow right case leaves 0.5, and the left case after it passes because a
        // change of direction drops that rest; had it been kept, the left deltas would be 0, 0,
        // -1. Keep this in mind when reordering or adding cases.
        GXOutputMouseMove move(c.axis, c.speed);
        move.setMagnitude(c.magnitude);
        EXPECT_EQ(deltas(move, 3), c.expected) << c.axis << " " << c.speed << " " << c.magnitude;
    }
}

// The limit lies above 0.04 and not above 0.05, since the table above still moves at 0.05. Below
// it update returns false and adds no motion, so endFrame posts no event at all, unlike a frame
// that merely has no whole point yet.
TEST_F(MouseMoveTest, BelowTheDeadZoneNothingMovesAndTheOutputAsksToLeave) {
    GXOutputMouseMove move(GXOutputMouseMove::kRight, 10);
    move.setMagnitude(0.04f);
    EXPECT_FALSE(move.update(engine));
    engine.endFrame();
    EXPECT_TRUE(out.poster->events().empty());
    EXPECT_EQ(engine.location, (Point{100, 100}));
}

// With 0.3 a frame the sums are 0.3, 0.6, 0.9, 1.2: the fourth frame posts 1 and keeps 0.2. The
// seventh reaches 1.1 and keeps 0.1, and the tenth reaches 1.0.
TEST_F(MouseMoveTest, TheFractionOfAPointCarriesToTheNextFrame) {
    GXOutputMouseMove slow(GXOutputMouseMove::kRight, 1);
    slow.setMagnitude(0.3f);
    EXPECT_EQ(
        deltas(slow, 10),
        (Deltas{{0, 0}, {0, 0}, {0, 0}, {1, 0}, {0, 0}, {0, 0}, {1, 0}, {0, 0}, {0, 0}, {1, 0}}))
        << "speed 1 at 0.3 moves 3 points over 10 frames";

    // Turning back starts afresh rather than paying off what gathered the other way.
    GXOutputMouseMove back(GXOutputMouseMove::kLeft, 1);
    // The two slow frames before the turn gather 0.6 to the right. Starting from zero, the way
    // back sums to -0.6 and then -1.2, which posts -1 in its second frame; if the 0.6 were kept,
    // both frames would post 0.
    back.setMagnitude(0.6f);
    EXPECT_EQ(deltas(slow, 2), (Deltas{{0, 0}, {0, 0}}));
    EXPECT_EQ(deltas(back, 2), (Deltas{{0, 0}, {-1, 0}}));

    // A frame without a mover ends the motion: what was kept goes with it.
    EXPECT_EQ(deltas(slow, 3), (Deltas{{0, 0}, {0, 0}, {0, 0}}));
    // An empty frame only calls endFrame, which posts nothing and clears the 0.9 gathered so far.
    // Otherwise the very next slow frame would reach 1.2 and post a point, instead of the fourth.
    EXPECT_TRUE(frame({}).empty());
    EXPECT_EQ(deltas(slow, 4), (Deltas{{0, 0}, {0, 0}, {0, 0}, {1, 0}}));
}

// The steps of both movers are summed before anything is posted: 10 to the right and 5 up. Up is
// negative in the event's deltas but positive in the engine's location, so (100, 100) becomes
// (110, 105) while deltaY is -5.
TEST_F(MouseMoveTest, TwoMoversInOneFrameMakeOneDiagonalMotion) {
    GXOutputMouseMove right(GXOutputMouseMove::kRight, 10), up(GXOutputMouseMove::kUp, 10);
    right.setMagnitude(1);
    up.setMagnitude(0.5f);
    const auto events = frame({&right, &up});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].deltaX, 10);
    EXPECT_EQ(events[0].deltaY, -5);
    // The engine's own idea of the pointer followed both (global space, y up), and the event
    // stands where it ended (event space).
    EXPECT_EQ(engine.location, (Point{110, 105}));
    EXPECT_EQ(events[0].location, (Point{110, 1080 - 105}));
}

TEST_F(MouseMoveTest, MotionGoesOnAtAnEdgeTheEngineBelievesIn) {
    // The engine keeps its pointer on the main screen, but the desktop may have the real
    // pointer elsewhere (another screen, a Wayland window): the motion must not stop.
    engine.location = {1919, 0};
    // Right and down both push out of the corner (1919, 0), where the engine holds its location.
    // The deltas must therefore come from the movers' steps and not from the change in location,
    // which is zero here.
    GXOutputMouseMove right(GXOutputMouseMove::kRight, 10), down(GXOutputMouseMove::kDown, 10);
    right.setMagnitude(1);
    down.setMagnitude(1);
    for (int i = 0; i < 5; ++i) {
        const auto events = frame({&right, &down});
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].deltaX, 10) << i;
        EXPECT_EQ(events[0].deltaY, 10) << i;
    }
    EXPECT_EQ(engine.location, (Point{1919, 0}));

    out.screen->screen.reset();  // no screen at all (a text console): the same motion
    engine.location = {0, 0};
    const auto events = frame({&right});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].deltaX, 10);
    // Without a screen the location falls to (-1, -1), yet the delta posted above is still the
    // full 10.
    EXPECT_EQ(engine.location, (Point{-1, -1}));
}

// Each frame posts the plain move first and then one drag for each held button, all with the same
// location and delta. A press posted through the poster counts as held, just like one set with
// setHeld.
TEST_F(MouseMoveTest, AHeldButtonMakesEachFramesMotionADrag) {
    // Left held by a mouse-button output, middle by the user.
    out.poster->postMouseEvent({MouseEventType::LeftMouseDown, {100, 980}, 0, 1});
    out.poster->setHeld(2, true);
    GXOutputMouseMove right(GXOutputMouseMove::kRight, 10);
    right.setMagnitude(0.5f);
    for (int i = 0; i < 3; ++i) {
        const auto events = frame({&right});
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[0].type, MouseEventType::MouseMoved);
        EXPECT_EQ(events[1].type, MouseEventType::LeftMouseDragged);
        EXPECT_EQ(events[1].button, 0u);
        EXPECT_EQ(events[2].type, MouseEventType::OtherMouseDragged);
        EXPECT_EQ(events[2].button, 2u);
        for (const auto& e : events) {
            EXPECT_EQ(e.location, events[0].location);
            EXPECT_EQ(e.deltaX, 5);
        }
    }
    // Three frames of 5 points have taken the pointer from x = 100 to 115, so the button goes up
    // where the pointer now stands.
    out.poster->postMouseEvent({MouseEventType::LeftMouseUp, {115, 980}, 0, 1});
    out.poster->setHeld(2, false);
    EXPECT_EQ(frame({&right}).size(), 1u) << "released: plain motion again";
}

// 3e38 is still a finite float but far beyond a 64-bit delta, and infinity has no whole part to
// take. The checks ask for the right sign and a finite location, not for an exact delta.
TEST_F(MouseMoveTest, AbsurdSpeedsNeitherOverflowNorPoisonThePosition) {
    GXOutputMouseMove huge(GXOutputMouseMove::kLeft, 3e38f);
    huge.setMagnitude(1);
    EXPECT_LT(frame({&huge}).at(0).deltaX, 0);
    EXPECT_EQ(engine.location.x, 0);
    GXOutputMouseMove endless(GXOutputMouseMove::kRight, std::numeric_limits<float>::infinity());
    endless.setMagnitude(1);
    EXPECT_GT(frame({&endless}).at(0).deltaX, 0);
    EXPECT_TRUE(std::isfinite(engine.location.x));
    // Nothing absurd is kept for the frames after.
    GXOutputMouseMove right(GXOutputMouseMove::kRight, 10);
    right.setMagnitude(1);
    // An exact 10 shows that no rest of the huge steps is carried over, though this mover runs in
    // the same direction as the endless one.
    EXPECT_EQ(deltas(right, 1), (Deltas{{10, 0}}));
}

// One JSON form and what reading it must give. When built is false the remaining values are not
// looked at, because the loops move on after the null check.
struct FormCase {
    const char* form;
    bool built;
    std::int32_t axisOrDirection;
    float speed;
    bool smooth;
};

// A field of the wrong type, such as a string axis or a string for smooth, makes the whole form
// unreadable and yields null. A missing speed reads as 10 for a move and 0 for a scroll, and a
// move also turns a speed of 0 into 10. Moves are continuous in each case, scrolls exactly when
// they are smooth.
TEST(MouseOutputForms, ReadWithTheirDefaults) {
    for (const FormCase& c : {
             FormCase{R"({"type":"mouse move","axis":1,"speed":4})", true, 1, 4, false},
             FormCase{R"({"type":"mouse move","axis":3})", true, 3, 10, false},
             FormCase{R"({"type":"mouse move","axis":2,"speed":0})", true, 2, 10, false},
             FormCase{R"({"type":"mouse move","axis":"1"})", false, 0, 0, false},
         }) {
        auto output = GXOutput::outputWithSerialization(nlohmann::json::parse(c.form));
        auto move = std::dynamic_pointer_cast<GXOutputMouseMove>(output);
        ASSERT_EQ(move != nullptr, c.built) << c.form;
        if (!move) continue;
        EXPECT_EQ(move->axis(), c.axisOrDirection);
        EXPECT_EQ(move->speed(), c.speed);
        EXPECT_TRUE(move->isContinuous());
    }
    for (const FormCase& c : {
             FormCase{R"({"type":"mouse scroll","direction":-2,"speed":3,"smooth":true})", true, -2,
                      3, true},
             FormCase{R"({"type":"mouse scroll","direction":1})", true, 1, 0, false},
             FormCase{R"({"type":"mouse scroll","direction":1,"smooth":"yes"})", false, 0, 0,
                      false},
         }) {
        auto output = GXOutput::outputWithSerialization(nlohmann::json::parse(c.form));
        auto scroll = std::dynamic_pointer_cast<GXOutputMouseScroll>(output);
        ASSERT_EQ(scroll != nullptr, c.built) << c.form;
        if (!scroll) continue;
        EXPECT_EQ(scroll->direction(), c.axisOrDirection);
        EXPECT_EQ(scroll->speed(), c.speed);
        EXPECT_EQ(scroll->smooth(), c.smooth);
        EXPECT_EQ(scroll->isContinuous(), c.smooth);
    }
}

// Writes each output to JSON, reads it back and compares. Speeds such as 7.5 and 12.25 are exact
// in binary, so the comparison does not hang on rounding.
TEST(MouseOutputForms, RebuildEqualOutputs) {
    const std::shared_ptr<GXOutput> originals[] = {
        std::make_shared<GXOutputMouseMove>(2, 7.5f),
        std::make_shared<GXOutputMouseScroll>(-1, 12.25f, true),
        std::make_shared<GXOutputMouseScroll>(2, 0, false),
    };
    for (const auto& original : originals) {
        auto rebuilt = GXOutput::outputWithSerialization(*original->serialize());
        ASSERT_NE(rebuilt, nullptr);
        EXPECT_TRUE(rebuilt->isEqual(*original)) << *original->serialize();
    }
    // Equality takes the speed into account; without this check an isEqual that ignored it would
    // pass the loop above.
    EXPECT_FALSE(GXOutputMouseMove(2, 7.5f).isEqual(GXOutputMouseMove(2, 7.0f)));
}

// Directions 1 and -1 turn wheel 1, 2 and -2 wheel 2, and others neither, including the smallest
// int32, whose negation would overflow. Line mode gives one line whatever the speed and magnitude.
// Smooth mode gives speed times magnitude cut to a whole number: 10 * 0.75 = 7.5 gives 7, and 1 *
// 0.5 gives 0. Results too large for int32 stop at its maximum.
TEST(MouseScroll, WheelValues) {
    struct Case {
        std::int32_t direction;
        float speed;
        bool smooth;
        float magnitude;
        std::int32_t wheel1, wheel2;
    };
    for (const Case& c : {
             Case{1, 0, false, 0, 1, 0},
             Case{-1, 0, false, 0, -1, 0},
             Case{2, 0, false, 0, 0, 1},
             Case{-2, 0, false, 0, 0, -1},
             Case{3, 0, false, 0, 0, 0},
             Case{std::numeric_limits<std::int32_t>::min(), 0, false, 0, 0, 0},
             Case{2, 10, true, 0.75f, 0, 7},
             Case{2, 1, true, 0.5f, 0, 0},
             Case{-1, 10, true, 1.0f, -10, 0},
             Case{1, 3e38f, true, 1.0f, std::numeric_limits<std::int32_t>::max(), 0},
         }) {
        GXOutputMouseScroll scroll(c.direction, c.speed, c.smooth);
        scroll.setMagnitude(c.magnitude);
        EXPECT_EQ(scroll.wheel(1), c.wheel1) << c.direction << " " << c.speed;
        EXPECT_EQ(scroll.wheel(2), c.wheel2) << c.direction << " " << c.speed;
    }
}

// The press posts the single line and the release adds nothing. The speed of 5 has no effect in
// this mode.
TEST(MouseScroll, LineModeScrollsOneLinePerPressOnly) {
    OutputServices out;
    PointerOnlyEngine engine;
    GXOutputMouseScroll scroll(-1, 5, false);
    EXPECT_FALSE(scroll.isContinuous());
    scroll.setMagnitude(1);
    scroll.setRunning(true, engine);
    scroll.setRunning(false, engine);
    EXPECT_EQ(out.poster->eventsOf<ScrollWheelEvent>(),
              (std::vector<ScrollWheelEvent>{{ScrollUnit::Line, -1, 0}}));
}

// Each update posts its own 7 pixels and the half left from 7.5 is dropped, unlike the fraction of
// a mouse move: two frames give 7 and 7, not 7 and 8.
TEST(MouseScroll, SmoothModeScrollsPixelsEveryFrameOnly) {
    OutputServices out;
    PointerOnlyEngine engine;
    GXOutputMouseScroll scroll(2, 10, true);
    scroll.setMagnitude(0.75f);
    scroll.setRunning(true, engine);
    EXPECT_TRUE(out.poster->events().empty()) << "a smooth scroll does nothing on the press";
    EXPECT_TRUE(scroll.update(engine));
    EXPECT_TRUE(scroll.update(engine));
    // Under the dead zone update returns false and posts nothing, so the list below still holds
    // just two events.
    scroll.setMagnitude(0.04f);
    EXPECT_FALSE(scroll.update(engine));
    const ScrollWheelEvent pixels{ScrollUnit::Pixel, 0, 7};
    EXPECT_EQ(out.poster->eventsOf<ScrollWheelEvent>(),
              (std::vector<ScrollWheelEvent>{pixels, pixels}));
}

}  // namespace
}  // namespace garvish
