// The emulated pad's answers on its control endpoint and its USB/IP framing: a wrong byte
// here would make every end-to-end scenario test the emulation instead of the program.
#include <gtest/gtest.h>

#include <array>

#include "usbip_wire.h"
#include "wired_pad_model.h"

namespace garvish::e2e {
namespace {

// Arguments follow the field order of a USB setup packet. In a descriptor request the high byte of
// value is the type and the low byte the index, so 0x0309 asks for string 9.
SetupPacket setup(uint8_t type, uint8_t request, uint16_t value, uint16_t index, uint16_t length) {
    return SetupPacket{type, request, value, index, length};
}

// The model cuts a reply only when it is longer than the requested length: asking for 64 bytes
// gives the whole 18-byte device descriptor, while asking for 9 gives just the header of the
// 96-byte configuration.
TEST(WiredPadModelTest, DescriptorsAreThoseOfAWiredPadCutToTheRequestedLength) {
    WiredPadModel pad;
    ControlReply device = pad.handleControl(setup(0x80, 0x06, 0x0100, 0, 64), {});
    ASSERT_FALSE(device.stall);
    ASSERT_EQ(device.data.size(), 18u);
    // Descriptor fields are little-endian: bytes 5E 04 give 0x5E | (0x04 << 8) = 0x045E.
    EXPECT_EQ(device.data[8] | (device.data[9] << 8), 0x045E);
    EXPECT_EQ(device.data[10] | (device.data[11] << 8), 0x02D1);

    ControlReply header = pad.handleControl(setup(0x80, 0x06, 0x0200, 0, 9), {});
    ASSERT_EQ(header.data.size(), 9u);
    // The cut header still states the full 96 bytes, which is how a host learns how much to ask
    // for next.
    EXPECT_EQ(header.data[2] | (header.data[3] << 8), 96);  // total length
    EXPECT_EQ(header.data[4], 3);                           // interfaces

    // Interface 0: vendor class FF/47/D0, OUT endpoint 0x01 then IN endpoint 0x81.
    auto config = WiredPadModel::configurationDescriptor();
    // Offsets add up descriptor lengths: the 9-byte configuration header puts interface 0 at 9,
    // its own 9 bytes put the OUT endpoint at 18, and that endpoint's 7 bytes put the IN endpoint
    // at 25.
    EXPECT_EQ(config[9 + 5], 0xFF);
    EXPECT_EQ(config[9 + 6], 0x47);
    EXPECT_EQ(config[9 + 7], 0xD0);
    EXPECT_EQ(config[18 + 2], 0x01);
    EXPECT_EQ(config[25 + 2], 0x81);
    EXPECT_EQ(config[25 + 4], 64);
    EXPECT_EQ(config[25 + 6], 4);
}

// Posing replaces only bytes 10 to 13 of the device descriptor, so the vendor id has to come out
// unchanged.
TEST(WiredPadModelTest, PosesAsAnotherPadOfTheFamily) {
    WiredPadModel pad;
    pad.poseAs(0x0B12, 0x0508);
    ControlReply device = pad.handleControl(setup(0x80, 0x06, 0x0100, 0, 64), {});
    ASSERT_EQ(device.data.size(), 18u);
    EXPECT_EQ(device.data[8] | (device.data[9] << 8), 0x045E);
    EXPECT_EQ(device.data[10] | (device.data[11] << 8), 0x0B12);
    EXPECT_EQ(device.data[12] | (device.data[13] << 8), 0x0508);
    EXPECT_EQ(device.data[4], 0xFF);  // the class stays the family's
}

TEST(WiredPadModelTest, StallsWhatARealPadStalls) {
    struct Case {
        const char* what;
        SetupPacket request;
        bool stall;
    };
    // The rows share one pad, so their order matters. Configuration 1 must be accepted before the
    // interface rows, because every SET_INTERFACE stalls while the configuration is 0; the refused
    // second configuration leaves it at 0.
    const Case cases[] = {
        {"device qualifier of a full-speed device", setup(0x80, 0x06, 0x0600, 0, 10), true},
        {"vendor request", setup(0xC0, 0x01, 0, 0, 4), true},
        {"unknown string", setup(0x80, 0x06, 0x0309, 0x0409, 255), true},
        {"second configuration", setup(0x00, 0x09, 2, 0, 0), true},
        {"configuration 1", setup(0x00, 0x09, 1, 0, 0), false},
        {"interface 0 has no setting 1", setup(0x01, 0x0B, 1, 0, 0), true},
        {"interface 1 setting 1", setup(0x01, 0x0B, 1, 1, 0), false},
        {"interface 2 setting 1", setup(0x01, 0x0B, 1, 2, 0), false},
        {"no interface 3", setup(0x01, 0x0B, 0, 3, 0), true},
        {"clear endpoint halt", setup(0x02, 0x01, 0, 0x81, 0), false},
    };
    WiredPadModel pad;
    for (const Case& c : cases) {
        EXPECT_EQ(pad.handleControl(c.request, {}).stall, c.stall) << c.what;
    }
    // State left by the table: interface 1 keeps the setting it accepted, and the stalled request
    // for interface 0 changed nothing.
    EXPECT_EQ(pad.alternateSetting(1), 1);
    EXPECT_EQ(pad.alternateSetting(0), 0);
}

// The same request succeeds in the table above; here it stalls because a new pad starts with
// configuration 0.
TEST(WiredPadModelTest, InterfacesNeedAConfigurationFirst) {
    WiredPadModel pad;
    EXPECT_TRUE(pad.handleControl(setup(0x01, 0x0B, 1, 1, 0), {}).stall);
}

TEST(UsbipWireTest, DecodesASubmitWithItsOutDataAndSetupPacket) {
    std::array<uint8_t, kUsbipHeaderSize> header{};
    const uint8_t
        bytes[] =
            {
                0,    0,    0,    1,    0,    0,    0,    7,    0, 1,
                0,    2,    0,    0,    0,    0,    0,    0,    0, 1,  // basic: submit, OUT, ep 1
                0,    0,    0,    0,    0,    0,    0,    12,   0, 0,
                0,    0,    0xFF, 0xFF, 0xFF, 0xFF,              // flags, length, frame, packets
                0,    0,    0,    4,                             // interval
                0x80, 0x06, 0x00, 0x01, 0x00, 0x00, 0x40, 0x00,  // setup
            };
    // The sample is exactly 48 bytes, so it overwrites the whole header.
    std::copy(std::begin(bytes), std::end(bytes), header.begin());
    UsbipRequest r = decodeRequestHeader(header);
    EXPECT_EQ(r.command, UsbipCommand::cmdSubmit);
    EXPECT_EQ(r.seqnum, 7u);
    EXPECT_EQ(r.endpoint, 1u);
    EXPECT_EQ(r.direction, kDirectionOut);
    EXPECT_EQ(r.transferLength, 12);
    EXPECT_EQ(r.isoPacketCount(), 0);  // 0xffffffff marks a non-isochronous request
    EXPECT_EQ(r.payloadSize(), 12u);
    EXPECT_EQ(r.setup.request, 0x06);
    // The setup packet is little-endian inside an otherwise big-endian header: 00 01 is 0x0100 and
    // 40 00 is 64.
    EXPECT_EQ(r.setup.value, 0x0100);
    EXPECT_EQ(r.setup.length, 64);

    // Direction occupies bytes 12 to 15, so its low byte is byte 15.
    header[15] = 1;  // the same request IN: nothing follows the header
    EXPECT_EQ(decodeRequestHeader(header).payloadSize(), 0u);
}

TEST(UsbipWireTest, RepliesCarryTheSeqnumStatusAndInData) {
    const uint8_t data[] = {0x20, 0x00, 0x01, 0x0E};
    // A stall status together with data lets one reply check every field; the encoder does not tie
    // one to the other.
    std::vector<uint8_t> submit = encodeRetSubmit(9, kStatusStall, data, 4);
    ASSERT_EQ(submit.size(), kUsbipHeaderSize + 4);
    EXPECT_EQ(submit[3], 3);      // RET_SUBMIT
    EXPECT_EQ(submit[7], 9);      // seqnum
    // -32 is 0xFFFFFFE0 in two's complement, so bytes 20 to 23 are FF FF FF E0.
    EXPECT_EQ(submit[20], 0xFF);  // -32, big-endian
    EXPECT_EQ(submit[23], 0xE0);
    EXPECT_EQ(submit[27], 4);  // actual length
    EXPECT_EQ(submit[48], 0x20);

    std::vector<uint8_t> unlink = encodeRetUnlink(11, kStatusUnlinked);
    ASSERT_EQ(unlink.size(), kUsbipHeaderSize);
    EXPECT_EQ(unlink[3], 4);  // RET_UNLINK
    EXPECT_EQ(unlink[7], 11);
    EXPECT_EQ(unlink[23], 0x98);  // -104
}

}  // namespace
}  // namespace garvish::e2e
