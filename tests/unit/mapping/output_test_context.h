#pragma once

#include <memory>

#include "foundation/clock.h"
#include "mapping/output_context.h"
#include "mapping/output_engine.h"
#include "mapping/pointer_motion.h"
#include "platform/fake/fake_double_click_setting.h"
#include "platform/fake/fake_pointer_screen.h"
#include "platform/fake/recording_event_poster.h"

namespace garvish {

// The engine of outputs driven by hand in a test: it keeps the pointer where it is put,
// posts the pointer motion gathered when the test ends a frame, and ignores mapping switches.
class PointerOnlyEngine final : public GXOutputEngine {
public:
    Point mouseLoc() const override { return location; }
    void setMouseLoc(Point to) override { location = to; }
    void addPointerMotion(float dx, float dy) override { motion.add(dx, dy); }
    void activateMapping(const std::shared_ptr<GXMapping>&) override {}
    void endFrame() { motion.endFrame(location); }
    Point location{100, 100};
    PointerMotion motion;
};

// Installs fakes as the outputs' context for the life of a test: a recording event poster,
// a desktop with one 1920x1080 screen, a manual clock and a double-click setting.
struct OutputTestContext {
    std::shared_ptr<RecordingEventPoster> events = std::make_shared<RecordingEventPoster>();
    std::shared_ptr<FakePointerScreen> pointer = std::make_shared<FakePointerScreen>();
    std::shared_ptr<FakeDoubleClickSetting> doubleClick =
        std::make_shared<FakeDoubleClickSetting>(0.5);
    ManualClock clock;
    std::shared_ptr<OutputContext> context =
        std::make_shared<OutputContext>(events, pointer, doubleClick, clock);
    ScopedOutputContext installed{context};
    PointerOnlyEngine engine;
};

}  // namespace garvish
