/*
 * Checks the events the virtual gamepad writes to uhid over its life: one create, one input event
 * per state and one destroy. The device writes into a temporary file, which eventsIn() splits back
 * into events once the device is gone. The second test covers creation that fails, where the
 * caller gets an error code and the run loop keeps no watch.
 */
#include "platform/linux/uhid_brindle_device.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/uhid.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>

#include "foundation/manual_run_loop.h"
#include "temp_dir.h"

namespace garvish {
namespace {

// /dev/uhid takes one event per write: a whole struct uhid_event, or an input event up to
// the end of its report's bytes. A plain file stands in for it here, so the events can be
// read back; an input event that is longer or shorter than that misplaces what follows.
std::vector<uhid_event> eventsIn(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uhid_event> events;
    // Goes on while at least a type field is left. The event is zeroed first because the last one
    // in the file may be shorter than the struct.
    for (std::size_t at = 0; at + sizeof(__u32) <= bytes.size();) {
        uhid_event event;
        std::memset(&event, 0, sizeof event);
        std::size_t size = std::min(sizeof event, bytes.size() - at);
        std::memcpy(&event, bytes.data() + at, size);
        // An input event's true length is known only from its own size field. The copy above may
        // have taken in the start of the next event, so those bytes are cleared here and at moves
        // on by the true length only.
        if (event.type == UHID_INPUT2) {
            size = offsetof(uhid_event, u.input2.data) + event.u.input2.size;
            std::memset(reinterpret_cast<char*>(&event) + size, 0, sizeof event - size);
        }
        events.push_back(event);
        at += size;
    }
    return events;
}

TEST(UhidBrindleDevice, CreatesSendsStatesAndDestroys) {
    TempDir dir;
    const auto file = dir.path() / "uhid";
    std::ofstream(file).close();
    ManualRunLoop loop;
    const std::vector<std::uint8_t> descriptor = {0x05, 0x01, 0x09, 0x05, 0xA1, 0x01, 0xC0};
    auto created = UhidBrindleDevice::create(loop, descriptor, "XBox One Controller", file.c_str());
    ASSERT_TRUE(created) << created.error().localizedDescription;
    std::unique_ptr<UhidBrindleDevice> device = std::move(*created);
    ASSERT_NE(device, nullptr);
    // The device holds one watch on the loop while it lives; destroying it must take the watch
    // away.
    EXPECT_EQ(loop.watchCount(), 1u);
    device->updateHIDState({0x01, 0x02, 0x03});
    device->updateHIDState({0x04});
    // Destroyed before the file is read, since this is what writes the final UHID_DESTROY.
    device.reset();
    EXPECT_EQ(loop.watchCount(), 0u);

    const auto events = eventsIn(file);
    ASSERT_EQ(events.size(), 4u);
    // Two whole structs for create and destroy, and two input events cut after their 3 and 1
    // report bytes.
    EXPECT_EQ(std::filesystem::file_size(file),
              2 * sizeof(uhid_event) + 2 * offsetof(uhid_event, u.input2.data) + 3 + 1);
    EXPECT_EQ(events[0].type, UHID_CREATE2);
    const auto& create = events[0].u.create2;
    EXPECT_STREQ(reinterpret_cast<const char*>(create.name), "XBox One Controller");
    EXPECT_EQ(create.rd_size, descriptor.size());
    EXPECT_EQ(std::vector<std::uint8_t>(create.rd_data, create.rd_data + create.rd_size),
              descriptor);
    EXPECT_EQ(create.bus, kVirtualGamepadBus);
    EXPECT_EQ(create.vendor, kVirtualGamepadVendorId);
    EXPECT_EQ(create.product, kVirtualGamepadProductId);
    // The virtual pad must not carry the identifiers the driver looks for by default on a real
    // controller.
    EXPECT_FALSE(create.vendor == 0x045E && create.product == 0x02D1);

    EXPECT_EQ(events[1].type, UHID_INPUT2);
    EXPECT_EQ(events[1].u.input2.size, 3);
    EXPECT_EQ(events[1].u.input2.data[2], 0x03);
    EXPECT_EQ(events[2].type, UHID_INPUT2);
    EXPECT_EQ(events[2].u.input2.size, 1);
    EXPECT_EQ(events[2].u.input2.data[0], 0x04);
    EXPECT_EQ(events[3].type, UHID_DESTROY);
}

TEST(UhidBrindleDevice, FailuresComeBackAsErrors) {
    ManualRunLoop loop;
    auto missing = UhidBrindleDevice::create(loop, {0x05, 0x01}, "pad", "/nonexistent/uhid");
    ASSERT_FALSE(missing);
    // The error carries the errno of the failed open.
    EXPECT_EQ(missing.error().code, ENOENT);

    TempDir dir;
    const auto file = dir.path() / "uhid";
    std::ofstream(file).close();
    // The file can be opened here, so the refusal is due to the empty report descriptor. The watch
    // count below covers both failures.
    auto empty = UhidBrindleDevice::create(loop, {}, "pad", file.c_str());
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().code, EINVAL);
    EXPECT_EQ(loop.watchCount(), 0u);
}

}  // namespace
}  // namespace garvish
