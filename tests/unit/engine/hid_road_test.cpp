// The whole road of a value: report bytes from a HID source, through the HID manager and the
// input tree, to the engine and the posted events.
#include <gtest/gtest.h>

#include "engine/gx_input_controller.h"
#include "engine_test_support.h"
#include "foundation/manual_run_loop.h"
#include "mapping/output_key_press.h"
#include "mapping/output_mouse_move.h"
#include "platform/fake/fake_hid_device_source.h"

namespace garvish {
namespace {

using namespace enginetest;

TEST(HIDRoad, ReportsOfABoundPadDriveItsOutputsUntilItIsUnplugged) {
    NotificationCenter center;
    OutputServices outputs;
    ManualRunLoop loop;
    auto source = std::make_shared<FakeHIDDeviceSource>(loop);
    auto clock = std::make_unique<ManualFrameClock>();
    ManualFrameClock* frames = clock.get();
    GXInputControllerServices services;
    services.hidSource = source;
    services.frameClock = std::move(clock);
    services.center = &center;
    auto engine = GXInputController::create(std::move(services));

    HIDDeviceProperties properties;
    properties.product = "Road Pad";
    properties.vendorId = 1;
    properties.productId = 2;
    const std::uint64_t pad = source->attach(properties, kPadDescriptor);

    engine->setSimulatingEvents(true);
    loop.runPending();  // the pads already attached are announced from the loop
    ASSERT_EQ(engine->devices().size(), 1u);
    auto key = std::make_shared<GXOutputKeyPress>(12);
    auto mover = std::make_shared<GXOutputMouseMove>(GXOutputMouseMove::kRight, 10);
    engine->currentMapping()->setOutputForUID(key, "1:2:1~Button 1");
    engine->currentMapping()->setOutputForUID(mover, "1:2:1~Axis 1~High");

    ASSERT_TRUE(source->sendReport(pad, {0x01, 0x80}));  // button 1 down, stick centred
    ASSERT_TRUE(source->sendReport(pad, {0x03, 0x80}));  // button 2 (unbound) joins
    ASSERT_TRUE(source->sendReport(pad, {0x02, 0x80}));  // button 1 up
    EXPECT_EQ(outputs.poster->eventsOf<KeyboardEvent>(), (std::vector<KeyboardEvent>{{12, true}, {12, false}}));

    ASSERT_TRUE(source->sendReport(pad, {0x00, 0xFF}));  // stick right
    ASSERT_TRUE(frames->isRunning());
    frames->tick();
    EXPECT_EQ(engine->mouseLoc(), (Point{110, 100}));

    source->detach(pad);
    EXPECT_TRUE(engine->devices().empty());
    EXPECT_FALSE(mover->running());
    frames->tick();
    EXPECT_FALSE(frames->isRunning()) << "an unplugged stick must not keep the pointer moving";
    EXPECT_EQ(outputs.poster->eventsOf<MouseEvent>().size(), 1u);
}

}  // namespace
}  // namespace garvish
