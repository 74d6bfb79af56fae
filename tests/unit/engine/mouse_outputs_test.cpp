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

// The engine as the outputs see it: only the shared pointer position.

class MouseMoveTest : public testing::Test {
protected:
    MouseEvent moveOnce(std::int32_t axis, float speed, float magnitude) {
        GXOutputMouseMove move(axis, speed);
        move.setMagnitude(magnitude);
        EXPECT_TRUE(move.update(engine));
        return out.poster->eventsOf<MouseEvent>().back();
    }
    OutputServices out;
    PointerOnlyEngine engine;
};

struct MoveCase {
    std::int32_t axis;
    float magnitude;
    Point expectedLocation;  // global space
    std::int64_t deltaX, deltaY;
};

TEST_F(MouseMoveTest, MovesByMagnitudeTimesSpeedAlongItsAxis) {
    const double h = 1080;
    for (const MoveCase& c : {
             MoveCase{GXOutputMouseMove::kRight, 1.0f, {110, 100}, 10, 0},
             MoveCase{GXOutputMouseMove::kRight, 0.5f, {105, 100}, 5, 0},
             MoveCase{GXOutputMouseMove::kLeft, 1.0f, {90, 100}, -10, 0},
             MoveCase{GXOutputMouseMove::kUp, 1.0f, {100, 110}, 0, -10},
             MoveCase{GXOutputMouseMove::kDown, 1.0f, {100, 90}, 0, 10},
             MoveCase{7, 1.0f, {100, 100}, 0, 0},
             MoveCase{GXOutputMouseMove::kRight, 0.05f, {100.5, 100}, 0, 0},
         }) {
        engine.location = {100, 100};
        const MouseEvent event = moveOnce(c.axis, 10, c.magnitude);
        EXPECT_EQ(engine.location, c.expectedLocation) << c.axis << " " << c.magnitude;
        EXPECT_EQ(event.type, MouseEventType::MouseMoved);
        EXPECT_EQ(event.location, (Point{c.expectedLocation.x, h - c.expectedLocation.y}));
        EXPECT_EQ(event.deltaX, c.deltaX);
        EXPECT_EQ(event.deltaY, c.deltaY);
    }
}

TEST_F(MouseMoveTest, BelowTheDeadZoneNothingMovesAndTheOutputAsksToLeave) {
    GXOutputMouseMove move(GXOutputMouseMove::kRight, 10);
    move.setMagnitude(0.04f);
    EXPECT_FALSE(move.update(engine));
    EXPECT_TRUE(out.poster->events().empty());
    EXPECT_EQ(engine.location, (Point{100, 100}));
}

TEST_F(MouseMoveTest, ThePointerStaysOnTheScreenButTheDeltaIsStillReported) {
    engine.location = {1919, 0};
    const MouseEvent right = moveOnce(GXOutputMouseMove::kRight, 10, 1);
    EXPECT_EQ(engine.location.x, 1919);
    EXPECT_EQ(right.deltaX, 10);
    moveOnce(GXOutputMouseMove::kDown, 10, 1);
    EXPECT_EQ(engine.location.y, 0);

    out.screen->screen.reset();  // no screen: both clamps collapse
    const MouseEvent lost = moveOnce(GXOutputMouseMove::kRight, 10, 1);
    EXPECT_EQ(engine.location, (Point{-1, -1}));
    EXPECT_EQ(lost.location, (Point{-1, 1}));
}

TEST_F(MouseMoveTest, TwoMoversInOneFrameAddUp) {
    GXOutputMouseMove right(GXOutputMouseMove::kRight, 10), down(GXOutputMouseMove::kDown, 10);
    right.setMagnitude(1);
    down.setMagnitude(1);
    right.update(engine);
    down.update(engine);
    EXPECT_EQ(engine.location, (Point{110, 90}));
}

TEST_F(MouseMoveTest, EachHeldButtonAddsADragAtTheSamePlace) {
    out.poster->setHeld(0, true);  // left
    out.poster->setHeld(2, true);  // and middle
    moveOnce(GXOutputMouseMove::kRight, 10, 1);
    const auto events = out.poster->eventsOf<MouseEvent>();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].type, MouseEventType::LeftMouseDragged);
    EXPECT_EQ(events[1].button, 0u);
    EXPECT_EQ(events[2].type, MouseEventType::OtherMouseDragged);
    EXPECT_EQ(events[2].button, 2u);
    for (const auto& e : events) {
        EXPECT_EQ(e.location, events[0].location);
        EXPECT_EQ(e.deltaX, 10);
    }
}

TEST_F(MouseMoveTest, AbsurdSpeedsNeitherOverflowNorPoisonThePosition) {
    const MouseEvent huge = moveOnce(GXOutputMouseMove::kLeft, 3e38f, 1);
    EXPECT_LT(huge.deltaX, 0);
    EXPECT_EQ(engine.location.x, 0);
    moveOnce(GXOutputMouseMove::kRight, std::numeric_limits<float>::infinity(), 1);
    EXPECT_TRUE(std::isfinite(engine.location.x));
}

struct FormCase {
    const char* form;
    bool built;
    std::int32_t axisOrDirection;
    float speed;
    bool smooth;
};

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
    EXPECT_FALSE(GXOutputMouseMove(2, 7.5f).isEqual(GXOutputMouseMove(2, 7.0f)));
}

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

TEST(MouseScroll, SmoothModeScrollsPixelsEveryFrameOnly) {
    OutputServices out;
    PointerOnlyEngine engine;
    GXOutputMouseScroll scroll(2, 10, true);
    scroll.setMagnitude(0.75f);
    scroll.setRunning(true, engine);
    EXPECT_TRUE(out.poster->events().empty()) << "a smooth scroll does nothing on the press";
    EXPECT_TRUE(scroll.update(engine));
    EXPECT_TRUE(scroll.update(engine));
    scroll.setMagnitude(0.04f);
    EXPECT_FALSE(scroll.update(engine));
    const ScrollWheelEvent pixels{ScrollUnit::Pixel, 0, 7};
    EXPECT_EQ(out.poster->eventsOf<ScrollWheelEvent>(),
              (std::vector<ScrollWheelEvent>{pixels, pixels}));
}

}  // namespace
}  // namespace garvish
