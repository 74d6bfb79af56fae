// The Linux hidraw helpers on what they can be given without a kernel HID device: sysfs
// files in a temporary folder, and nodes that are not hidraw nodes.
#include "platform/linux/pads/hidraw_node.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <fstream>

#include "foundation/manual_run_loop.h"
#include "test_support.h"
#include "platform/linux/pads/hidraw_device_source.h"
#include "temp_dir.h"

namespace garvish {
namespace {

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(HidSysfs, ReadsNameIdsAndDescriptor) {
    TempDir dir;
    writeFile(dir.path() / "uevent",
              "DRIVER=hid-generic\nHID_ID=0003:0000054C:000009CC\nHID_NAME=Sony Interactive "
              "Entertainment Wireless Controller\nHID_PHYS=usb-0000:00:14.0-1/input3\n");
    writeFile(dir.path() / "report_descriptor", std::string("\x05\x01\x09\x05\xA1\x01\xC0", 7));
    const auto info = readHidSysfs(dir.path().string());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->properties.product, "Sony Interactive Entertainment Wireless Controller");
    EXPECT_EQ(info->properties.vendorId, 0x054C);
    EXPECT_EQ(info->properties.productId, 0x09CC);
    EXPECT_EQ(info->reportDescriptor,
              (std::vector<std::uint8_t>{0x05, 0x01, 0x09, 0x05, 0xA1, 0x01, 0xC0}));
}

TEST(HidSysfs, WithoutADescriptorThereIsNothing) {
    TempDir dir;
    writeFile(dir.path() / "uevent", "HID_NAME=x\n");
    EXPECT_FALSE(readHidSysfs(dir.path().string()));
}

TEST(HidrawNode, MissingNodeIsAnErrorNamingIt) {
    const auto result = openHidrawNode("/nonexistent/hidraw9");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, ENOENT);
    EXPECT_NE(result.error().localizedDescription.find("/nonexistent/hidraw9"), std::string::npos);
}

TEST(HidrawNode, OtherFilesAreRefusedAndClosed) {
    TempDir dir;
    writeFile(dir.path() / "plain", "not a device");
    const int before = ::open("/dev/null", O_RDONLY);
    const auto result = openHidrawNode((dir.path() / "plain").string());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, ENOTTY);
    // The failed node's descriptor was closed: the next one opened gets the same number.
    const int after = ::open("/dev/null", O_RDONLY);
    EXPECT_EQ(after, before + 1);
    ::close(before);
    ::close(after);
}

TEST(HidrawDeviceSource, CloseUnwatchesEverything) {
    ManualRunLoop loop;
    HidrawDeviceSource source(loop);
    testing::SilentSourceListener listener;
    if (const auto opened = source.open(listener); !opened)
        GTEST_SKIP() << "no udev here: " << opened.error().localizedDescription;
    EXPECT_EQ(loop.watchCount(), 1u);  // the udev monitor
    source.close();
    EXPECT_EQ(loop.watchCount(), 0u);
    loop.runPending();  // announcements posted by open() find the source closed
}

}  // namespace
}  // namespace garvish
