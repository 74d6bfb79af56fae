// A HID report-descriptor writer after HID 1.11, section 6.2.2 (Report Descriptor) and
// section 5.8 (Format of Items).
#include "hid/hid_descriptor_writer.h"

#include "foundation/format.h"

namespace garvish {
namespace {

// Callers pass 1, 2 or 4 bytes, so one byte allows -128 to 127. Zero bytes would make the shift
// count negative, which is why the item() that takes a size tests that case apart.
bool fitsSigned(std::int64_t value, int bytes) {
    const std::int64_t limit = std::int64_t{1} << (8 * bytes - 1);
    return value >= -limit && value < limit;
}

bool fitsUnsigned(std::int64_t value, int bytes) {
    return value >= 0 && value < (std::int64_t{1} << (8 * bytes));
}

// The fewest of 1, 2 or 4 bytes that hold `value`; none when even four do not.
std::optional<HIDItemSize> smallestSize(std::int64_t value, bool isSigned) {
    // The sizes go up, so the first that fits is the smallest. Signedness matters: 200 takes one
    // byte as unsigned data but two as signed, since 0xC8 alone would read back as -56.
    for (const HIDItemSize size : {HIDItemSize::One, HIDItemSize::Two, HIDItemSize::Four}) {
        const int bytes = static_cast<int>(size);
        if (isSigned ? fitsSigned(value, bytes) : fitsUnsigned(value, bytes)) return size;
    }
    return std::nullopt;
}

// bSize for a number of data bytes: 0, 1, 2, or 3 for four.
std::uint8_t sizeBits(HIDItemSize size) {
    return size == HIDItemSize::Four ? 3 : static_cast<std::uint8_t>(size);
}

}  // namespace

HIDDescriptorWriter& HIDDescriptorWriter::item(HIDItemTag tag, std::int64_t value) {
    const auto size = smallestSize(value, hidItemIsSigned(tag));
    if (!size) {
        fail(formatString("the item 0x%02X cannot hold %lld in four bytes",
                          static_cast<unsigned>(tag), static_cast<long long>(value)));
        return *this;
    }
    append(tag, value, *size);
    return *this;
}

HIDDescriptorWriter& HIDDescriptorWriter::item(HIDItemTag tag, std::int64_t value,
                                               HIDItemSize size) {
    const int bytes = static_cast<int>(size);
    // Either reading of the data is accepted: in one byte both -1 and 255 pass and both are
    // written as 0xFF. Without data bytes only 0 passes.
    const bool fits =
        bytes == 0 ? value == 0 : fitsSigned(value, bytes) || fitsUnsigned(value, bytes);
    if (!fits) {
        fail(formatString("the item 0x%02X cannot hold %lld in %d byte(s)",
                          static_cast<unsigned>(tag), static_cast<long long>(value), bytes));
        return *this;
    }
    append(tag, value, size);
    return *this;
}

HIDDescriptorWriter& HIDDescriptorWriter::item(HIDItemTag tag) {
    append(tag, 0, HIDItemSize::None);
    return *this;
}

HIDDescriptorWriter& HIDDescriptorWriter::collection(HIDCollectionType type) {
    return item(HIDItemTag::Collection, static_cast<std::uint8_t>(type));
}

HIDDescriptorWriter& HIDDescriptorWriter::endCollection() {
    return item(HIDItemTag::EndCollection);
}

HIDDescriptorWriter& HIDDescriptorWriter::longItem(std::uint8_t longTag,
                                                   std::span<const std::uint8_t> data) {
    // The length has a single byte to go into, and the test comes before the first push_back so
    // that a refused item leaves no partial bytes behind.
    if (data.size() > 255) {
        fail(formatString("the long item 0x%02X cannot hold %zu data bytes", longTag, data.size()));
        return *this;
    }
    bytes_.push_back(kHIDLongItemPrefix);
    bytes_.push_back(static_cast<std::uint8_t>(data.size()));
    bytes_.push_back(longTag);
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return *this;
}

void HIDDescriptorWriter::append(HIDItemTag tag, std::int64_t value, HIDItemSize size) {
    // The tag keeps its low two bits clear for the size code. Logical Maximum 255 needs two signed
    // bytes, so 0x24 becomes 0x26 and the item is 26 FF 00.
    bytes_.push_back(static_cast<std::uint8_t>(static_cast<std::uint8_t>(tag) | sizeBits(size)));
    // The low bytes of the 64-bit two's complement are also the shorter form of a negative value:
    // -127 in one byte gives 0x81.
    const auto bits = static_cast<std::uint64_t>(value);
    for (int i = 0; i < static_cast<int>(size); ++i)
        bytes_.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

void HIDDescriptorWriter::fail(std::string what) {
    if (!error_) error_ = std::move(what);
}

}  // namespace garvish
