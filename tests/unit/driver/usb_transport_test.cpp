/*
 * Runs the driver against a fake USB bus, from launch through start-up and reading to unplugging.
 * DriverRig ties together the bus, the run loop, the front end, the stored defaults and the
 * captured output; launchAndStart() brings a controller up, and the tests then compare the bus
 * calls, the packets written and the number of reads outstanding. Input arrives through
 * rig.read(), is decoded into the pad's state and must leave one new read posted. After plug() or
 * unplug() the tests run the loop before they look at the result. The last part checks which
 * devices the driver accepts at all.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "driver/startup_sequence.h"
#include "driver_test_rig.h"

namespace garvish::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

using Bytes = std::vector<std::uint8_t>;

// The controller's start-up sequence as it must appear on the wire.
const std::vector<Bytes> kExpectedSequence = {
    {0x08, 0x00, 0x0F, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x05, 0x20, 0x00, 0x09, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x55, 0x53},
    {0x05, 0x20, 0x01, 0x01, 0x00},
    {0x0A, 0x20, 0x02, 0x03, 0x00, 0x01, 0x14},
    {0x09, 0x00, 0x03, 0x09, 0x00, 0x0F, 0x00, 0x00, 0x1D, 0x1D, 0xFF, 0x00, 0x00},
    {0x04, 0x20, 0x01, 0x00},
    {0x01, 0x20, 0x01, 0x09, 0x00, 0x04, 0x20, 0x3A, 0x00, 0x00, 0x00, 0x80, 0x00},
    {0x01, 0x20, 0x01, 0x09, 0x00, 0x04, 0x20, 0xBA, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x05, 0x20, 0x02, 0x09, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x55, 0x53},
    {0x05, 0x20, 0x03, 0x01, 0x00},
    {0x0A, 0x20, 0x04, 0x03, 0x00, 0x01, 0x14},
    {0x06, 0x20, 0x01, 0x02, 0x01, 0x00},
    {0x02, 0x20, 0x01, 0x1C, 0x7E, 0xED, 0x8B, 0x11, 0x0F, 0xA8, 0x00,
     0x00, 0x5E, 0x04, 0xD1, 0x02, 0x01, 0x00, 0x01, 0x00, 0x17, 0x01,
     0x02, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00},
    {0x09, 0x08, 0x00, 0x09, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x00, 0x80},
};

// Keeps only the bytes of each packet, in the order written, so that the list compares directly
// with kExpectedSequence.
std::vector<Bytes> writtenBytes(const FakeUsbBus& bus) {
    std::vector<Bytes> out;
    for (const auto& packet : bus.written()) out.push_back(packet.bytes);
    return out;
}

TEST(StartupSequence, MiddlePacketsCarryTheirPayloadLength) {
    const auto sequence = startupSequence();
    ASSERT_EQ(sequence.size(), 14u);
    // Leaves out the first and last packets, which do not follow the rule. In the others byte 3
    // counts what comes after the four leading bytes: a 13-byte packet has 9 there.
    for (std::size_t i = 1; i + 1 < sequence.size(); ++i) {
        EXPECT_EQ(sequence[i][3], sequence[i].size() - 4) << "packet " << i + 1;
    }
}

TEST(UsbTransport, StartOpensConfiguresReadsAndWritesTheSequenceInOrder) {
    DriverRig rig;
    rig.launchAndStart();

    // The order matters: alternate setting 1 is selected before the read is posted, because in USB
    // the alternate setting decides which endpoints an interface has. The read is already waiting
    // before interface 1 is opened.
    EXPECT_THAT(rig.bus.calls(),
                ElementsAre("match 045e:02d1", "create device interface", "device open",
                            "set configuration 1", "create interfaces", "interface 0 open",
                            "interface 0 alt 1", "interface 0 read pipe 2 length 64",
                            "interface 1 open", "interface 1 alt 1"));
    EXPECT_EQ(writtenBytes(rig.bus), kExpectedSequence);
    for (const auto& packet : rig.bus.written()) {
        EXPECT_EQ(packet.interface, 0);
        EXPECT_EQ(packet.pipeRef, 1);
    }
    EXPECT_EQ(rig.bus.outstandingReads(), 1u);
    EXPECT_EQ(rig.bus.outstandingReadLength(), 64u);
    EXPECT_EQ(rig.bus.outstandingReadPipe(), 2);
    EXPECT_EQ(rig.frontEnd->status(), ZuzorozOderez::Status::Connected);
    // The trace prints the identifiers in decimal: 1118 is 0x045E and 721 is 0x02D1.
    EXPECT_THAT(rig.trace.text(), HasSubstr("idVendor:1118 idProduct:721\n \ndevice is connected"));
}

TEST(UsbTransport, WriteCompletionsAreTraced) {
    DriverRig rig;
    rig.launchAndStart();
    const std::string trace = rig.trace.text();
    // No newline follows "device is connected", so the first completion runs straight on from it.
    // The 12 and 13 bytes are the lengths of the first two packets of the sequence.
    EXPECT_THAT(trace,
                HasSubstr("device is connectedAsynchronous write complete\n"
                          "Wrote (12 bytes) to bulk endpoint\n"
                          "Asynchronous write complete\nWrote (13 bytes) to bulk endpoint\n"));

    CapturedStream failed;
    // Called directly with a failed result: the trace then gives the error in place of the byte
    // count.
    writeCompleted(failed.file(), usbDeviceGone(), 0);
    EXPECT_EQ(failed.text(),
              "Asynchronous write complete\nerror from asynchronous bulk write (00000013)\n");
}

TEST(UsbTransport, EachReadWithDataIsDecodedAndFollowedByOneNewRead) {
    DriverRig rig;
    rig.launchAndStart();
    for (int i = 0; i < 3; ++i) {
        rig.read(report({0x10}));
        // The count must come back to one after each read: none would end the input, and two would
        // mean that reads pile up.
        EXPECT_EQ(rig.bus.outstandingReads(), 1u);
    }
    EXPECT_TRUE(rig.pad().buttonPressed(0));
    // Stops the test before back() is called on an empty list. The last report passed to the
    // virtual gamepad must equal the pad's state.
    ASSERT_FALSE(rig.gamepad->reports.empty());
    EXPECT_EQ(rig.gamepad->reports.back(), rig.pad().state());
}

TEST(UsbTransport, EmptyReadStopsReading) {
    DriverRig rig;
    rig.launchAndStart();
    // A real report comes first so that m_Connected is true, and its false value below is a change
    // made by the empty read.
    rig.read(report());
    ASSERT_TRUE(rig.controller->m_Connected);

    // A read without data is taken as an unplugged controller: it is logged and no new read is
    // posted.
    rig.read({});
    EXPECT_EQ(rig.bus.outstandingReads(), 0u);
    EXPECT_FALSE(rig.controller->m_Connected);
    EXPECT_TRUE(rig.log->contains("XBox controller was probably unplugged"));
}

TEST(UsbTransport, StartingAgainKeepsExactlyOneReadOutstanding) {
    DriverRig rig;
    rig.launchAndStart();
    // The second start sends the whole sequence again, hence 28 packets, but the read from the
    // first one is still pending and must not be joined by another.
    rig.frontEnd->start();
    rig.loop.runPending();
    EXPECT_EQ(rig.bus.outstandingReads(), 1u);
    EXPECT_EQ(rig.bus.written().size(), 2 * kExpectedSequence.size());
}

TEST(UsbTransport, UnplugAndReplugRestartTheController) {
    DriverRig rig;
    rig.launchAndStart();
    rig.read(report());
    // Clears what the launch recorded. Otherwise the comparison with kExpectedSequence below would
    // find the packets of both starts.
    rig.notifications.clear();
    rig.bus.clearRecords();

    rig.bus.unplug();
    rig.loop.runPending();
    EXPECT_EQ(rig.bus.outstandingReads(), 0u);
    EXPECT_THAT(rig.notifications.names(), Contains("deviceRemoved"));
    EXPECT_EQ(rig.frontEnd->status(), ZuzorozOderez::Status::NotConnected);
    EXPECT_FALSE(rig.controller->m_Connected);

    rig.trace.mark();
    // Plugging in is enough to set the controller going again: the sequence, the read and the
    // Connected status return without another start().
    rig.bus.plug(FakeUsbDeviceConfig::xboxOneController());
    rig.loop.runPending();
    EXPECT_THAT(rig.trace.sinceMark(),
                HasSubstr("\nreconnected1 VID:1118\nreconnected1 PID:721\n \ndevice is connected"));
    EXPECT_EQ(rig.bus.outstandingReads(), 1u);
    EXPECT_EQ(writtenBytes(rig.bus), kExpectedSequence);
    EXPECT_EQ(rig.frontEnd->status(), ZuzorozOderez::Status::Connected);

    // Shows that input from the new device reaches the same pad: this report presses button 1.
    rig.read(report({0x20}));
    EXPECT_TRUE(rig.pad().buttonPressed(1));
}

TEST(UsbTransport, WithoutAControllerAtLaunchNothingIsPostedUntilItArrives) {
    DriverRig rig;
    rig.launch();
    rig.frontEnd->connecting();  // whatever the panel showed stays
    rig.frontEnd->start();
    rig.loop.runPending();
    EXPECT_EQ(rig.bus.outstandingReads(), 0u);
    EXPECT_THAT(rig.bus.written(), IsEmpty());
    // Launching without a controller only sets up the matching; no device is opened.
    EXPECT_THAT(rig.bus.calls(), ElementsAre("match 045e:02d1"));
    EXPECT_EQ(rig.frontEnd->status(), ZuzorozOderez::Status::Connecting);
    EXPECT_THAT(rig.trace.text(), Not(HasSubstr("device is connected")));

    // The arrival alone sends the sequence, with no further call to start().
    rig.bus.plug(FakeUsbDeviceConfig::xboxOneController());
    rig.loop.runPending();
    EXPECT_EQ(rig.bus.outstandingReads(), 1u);
    EXPECT_EQ(writtenBytes(rig.bus), kExpectedSequence);
}

// A null text leaves that key unset; vendor and product are the numbers the driver must end up
// with.
struct IdentifierCase {
    const char* vendorText;
    const char* productText;
    std::uint16_t vendor, product;
};

class StoredIdentifiersTest : public ::testing::TestWithParam<IdentifierCase> {};

TEST_P(StoredIdentifiersTest, SelectTheDeviceAtLaunchAndOnArrival) {
    const IdentifierCase& c = GetParam();
    DriverRig rig;
    if (c.vendorText) rig.defaults.setObjectForKey("vendorID", c.vendorText);
    if (c.productText) rig.defaults.setObjectForKey("productID", c.productText);
    FakeUsbDeviceConfig device = FakeUsbDeviceConfig::xboxOneController();
    // The device carries the expected identifiers, so it is found only if the stored texts were
    // read as those numbers.
    device.vendorId = c.vendor;
    device.productId = c.product;
    rig.launchAndStart(device);

    EXPECT_EQ(rig.controller->vendorId(), c.vendor);
    EXPECT_EQ(rig.controller->productId(), c.product);
    EXPECT_EQ(rig.bus.outstandingReads(), 1u);
    EXPECT_TRUE(rig.log->contains(formatString("idVendor2 = %d", c.vendor)));
    // The 2013 pad gets its own sequence, whose packet 13 names it; any other model the
    // packets of its own.
    if (c.product == 0x02D1) {
        ASSERT_EQ(rig.bus.written().size(), 14u);
        // The identifiers stand low byte first: 5E 04 is 0x045E and D1 02 is 0x02D1.
        EXPECT_EQ(Bytes(rig.bus.written()[12].bytes.begin() + 12,
                        rig.bus.written()[12].bytes.begin() + 16),
                  (Bytes{0x5E, 0x04, 0xD1, 0x02}));
    } else {
        std::vector<Bytes> written;
        for (const auto& packet : rig.bus.written()) written.push_back(packet.bytes);
        // The expected list comes from modelStartupPackets() itself, so this checks that the right
        // model's packets go out complete and in order, not what they contain.
        EXPECT_EQ(written, modelStartupPackets(identifyPad(c.vendor, c.product, 0), 0));
        EXPECT_EQ(rig.controller->pad().vendorId, c.vendor);
    }

    // Plugging the device in again takes the arrival path, which must use the stored identifiers
    // just as the launch did.
    rig.bus.unplug();
    rig.loop.runPending();
    rig.bus.plug(device);
    rig.loop.runPending();
    EXPECT_EQ(rig.bus.outstandingReads(), 1u);
}

// A text that gives 0 falls back to the default identifier. That covers "zzzz", a plain "0", and
// "0x123456", which does not fit 16 bits and is not cut to 0x3456. The prefix is optional and the
// case of the digits does not matter.
INSTANTIATE_TEST_SUITE_P(Settings, StoredIdentifiersTest,
                         ::testing::Values(IdentifierCase{nullptr, nullptr, 0x045E, 0x02D1},
                                           IdentifierCase{"zzzz", "qq", 0x045E, 0x02D1},
                                           IdentifierCase{"0x0e6f", "0x0139", 0x0E6F, 0x0139},
                                           IdentifierCase{"24C6", "543a", 0x24C6, 0x543A},
                                           IdentifierCase{"0", "0x0", 0x045E, 0x02D1},
                                           IdentifierCase{"0x123456", "02d1", 0x045E, 0x02D1}));

TEST(UsbTransport, ParsesIdentifiersLikeAHexScanner) {
    // Leading spaces and an optional 0x are skipped, then digits are read up to the first
    // character that is not hexadecimal, so "12zz" gives 0x12. With no digits, or a value above
    // 0xFFFF, the result is 0.
    EXPECT_EQ(parseHexIdentifier("0x045e"), 0x045E);
    EXPECT_EQ(parseHexIdentifier("  045E"), 0x045E);
    EXPECT_EQ(parseHexIdentifier("12zz"), 0x12);
    EXPECT_EQ(parseHexIdentifier("zz12"), 0);
    EXPECT_EQ(parseHexIdentifier(""), 0);
    EXPECT_EQ(parseHexIdentifier("0x"), 0);
    EXPECT_EQ(parseHexIdentifier("10000"), 0);
}

TEST(UsbTransport, PipesOfInterfaceZeroDecideHowOftenTheSequenceGoesOut) {
    const UsbPipeProperties out{kUsbOut, 1, kUsbInterrupt, 64, 4};
    const UsbPipeProperties in{kUsbIn, 1, kUsbInterrupt, 64, 4};
    struct Case {
        std::vector<UsbPipeProperties> pipes;
        std::size_t sequences;
    };
    // The sequence goes out once when interface 0 has both an output and an input pipe, in either
    // order. With the output pipe alone, or no pipes, nothing is written.
    for (const Case& c : {Case{{out, in}, 1}, Case{{in, out}, 1}, Case{{out}, 0}, Case{{}, 0}}) {
        DriverRig rig;
        FakeUsbDeviceConfig device;
        device.interfaces = {{{c.pipes, c.pipes}}};
        rig.launchAndStart(device);
        EXPECT_EQ(rig.bus.written().size(), c.sequences * kExpectedSequence.size())
            << c.pipes.size() << " pipes";
    }
}

TEST(UsbTransport, AControllerWithoutRightsIsReportedWithTheFix) {
    DriverRig rig;
    FakeUsbDeviceConfig device = FakeUsbDeviceConfig::xboxOneController();
    device.createDeviceInterfaceErrno = EACCES;
    rig.launchAndStart(device);

    // A device that may not be opened is not kept, so no read or write is tried on it, and the
    // message names the udev rules file the user needs.
    EXPECT_FALSE(rig.controller->hasService());
    EXPECT_EQ(rig.bus.outstandingReads(), 0u);
    EXPECT_THAT(rig.bus.written(), IsEmpty());
    const std::string errors = rig.errors.text();
    EXPECT_THAT(errors, HasSubstr("failed to open device plugin interface\n"));
    EXPECT_THAT(errors, HasSubstr("resources/udev/70-garvish.rules"));
}

TEST(UsbTransport, InterfacesThatCannotBeListedStopTheStart) {
    DriverRig rig;
    FakeUsbDeviceConfig device = FakeUsbDeviceConfig::xboxOneController();
    device.createInterfacesErrno = EIO;
    rig.launchAndStart(device);
    // Compared whole, not searched: this one line must be the only error printed.
    EXPECT_EQ(rig.errors.text(), "failed to create enumerator for interfaces\n");
    EXPECT_EQ(rig.bus.outstandingReads(), 0u);
    EXPECT_EQ(rig.frontEnd->status(), ZuzorozOderez::Status::NotConnected);
}

TEST(UsbTransport, RegistrationFailuresAreLogged) {
    DriverRig rig;
    // Set before launch(), which is where the registrations take place. Both messages are
    // expected, so the first failure must not keep the second registration from being tried.
    rig.bus.failArrivalRegistration = true;
    rig.bus.failRemovalRegistration = true;
    rig.launch();
    EXPECT_TRUE(rig.log->contains("error adding publish notification"));
    EXPECT_TRUE(rig.log->contains("error adding removed notification"));
}

TEST(UsbTransport, ZeroIdentifiersAreReported) {
    DriverRig rig;
    // One zero is enough: the product is valid here, yet the error is printed and the vendor falls
    // back to its default.
    XboxOneController controller(
        {rig.bus, rig.defaults, rig.center, rig.clock, {rig.trace.file(), rig.errors.file()}}, 0,
        0x02D1);
    EXPECT_EQ(rig.errors.text(), "idProduct and idVendor must both be non-zero\n");
    EXPECT_EQ(controller.vendorId(), kDefaultVendorId);
}

TEST(UsbTransport, OperationsWithoutADeviceDoNothing) {
    DriverRig rig;
    rig.launch();
    XboxOneController& c = *rig.controller;
    // Filled with 9 so that a failed pipeProperties() can be seen to leave its output alone.
    std::uint8_t d = 9, n = 9, t = 9, i = 9;
    std::uint16_t m = 9;
    const std::uint8_t byte = 0;
    EXPECT_FALSE(c.openDevice());
    EXPECT_FALSE(c.setConfiguration(1));
    EXPECT_EQ(c.interfaceCount(), 0);
    EXPECT_FALSE(c.openInterface(0));
    EXPECT_FALSE(c.setAlternateInterface(0, 1));
    EXPECT_EQ(c.numEndpoints(0), 0);
    EXPECT_FALSE(c.pipeProperties(0, 0, &d, &n, &t, &m, &i));
    EXPECT_EQ(d, 9);
    EXPECT_FALSE(c.writePipeAsync(0, 0, &byte, 1));
    EXPECT_FALSE(c.postRead());
}

TEST(UsbTransport, IndicesPastTheInterfacesDoNothing) {
    DriverRig rig;
    rig.launchAndStart();
    XboxOneController& c = *rig.controller;
    const std::uint8_t byte = 0;
    EXPECT_EQ(c.interfaceCount(), 2);
    // With two interfaces, 2 is the first index past the end.
    EXPECT_FALSE(c.openInterface(2));
    EXPECT_EQ(c.numEndpoints(7), 0);
    EXPECT_FALSE(c.writePipeAsync(2, 0, &byte, 1));
    // The same write with a valid index goes through, so the refusal above is due to the index
    // alone.
    EXPECT_TRUE(c.writePipeAsync(0, 0, &byte, 1));
}

TEST(UsbTransport, AReportedLengthBeyondTheBufferIsCut) {
    DriverRig rig;
    rig.launchAndStart();
    rig.trace.mark();
    // Reports a completion of 1000 bytes directly, though only 64 were asked for. The length must
    // be cut to 64 before decoding, or the decoder would run past the end of the buffer.
    rig.controller->readCompleted(success(), 1000);
    EXPECT_THAT(rig.trace.sinceMark(), HasSubstr("UNKNOWN - length: 64\n"));
}

}  // namespace
}  // namespace garvish::test

namespace garvish::test {
namespace {

// Which devices are the driver's with the default settings: the compatible pad, every pad
// of the family's table, any device whose first interface speaks the protocol; and what
// model each one is taken for.
struct FamilyCase {
    const char* name;
    std::uint16_t vendor, product;
    std::uint8_t interfaceClass, interfaceSubClass, interfaceProtocol;
    bool found;
    // Compared only when found is true, so the rows for refused devices leave it empty.
    const char* model;
};

class FamilyMatchTest : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(FamilyMatchTest, FoundAtLaunchAndOnArrival) {
    const FamilyCase& c = GetParam();
    FakeUsbDeviceConfig device = FakeUsbDeviceConfig::xboxOneController();
    device.vendorId = c.vendor;
    device.productId = c.product;
    device.interfaceClass = c.interfaceClass;
    device.interfaceSubClass = c.interfaceSubClass;
    device.interfaceProtocol = c.interfaceProtocol;

    DriverRig rig;
    rig.launchAndStart(device);
    // An outstanding read is the sign that the driver took the device; one that is refused gets
    // none.
    EXPECT_EQ(rig.bus.outstandingReads(), c.found ? 1u : 0u);
    if (c.found) EXPECT_EQ(rig.controller->pad().name, c.model);

    // A fresh rig, launched with nothing plugged in, so that the device is found through its
    // arrival instead of the search at launch.
    DriverRig later;
    later.launch();
    later.bus.plug(device);
    later.loop.runPending();
    EXPECT_EQ(later.bus.outstandingReads(), c.found ? 1u : 0u);
}

// Either way of matching is enough alone: the second row is known by its identifiers although its
// interface bytes are zero, the third by its interface bytes alone. The keyboard has the same
// identifiers as the third row, so only its interface bytes keep it out. The fourth row shares its
// vendor with the first, which does not suffice.
INSTANTIATE_TEST_SUITE_P(
    Devices, FamilyMatchTest,
    ::testing::Values(FamilyCase{"SeriesXS", 0x045E, 0x0B12, 0xFF, 0x47, 0xD0, true,
                                 "Microsoft Xbox Series S|X Controller"},
                      // Known by the table even where the interface says nothing.
                      FamilyCase{"PdpByTable", 0x0E6F, 0x02A4, 0x00, 0x00, 0x00, true,
                                 "PDP Wired Controller for Xbox One - Stealth Series"},
                      FamilyCase{"UnknownSpeakingTheProtocol", 0x1234, 0x5678, 0xFF, 0x47, 0xD0,
                                 true, "Generic X-Box pad"},
                      FamilyCase{"Xbox360Pad", 0x045E, 0x028E, 0xFF, 0x5D, 0x01, false, ""},
                      FamilyCase{"Keyboard", 0x1234, 0x5678, 0x03, 0x01, 0x01, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace garvish::test
