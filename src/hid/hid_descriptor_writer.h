#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hid/hid_element.h"
#include "hid/hid_items.h"

namespace garvish {

// The data size of a short item: its bSize (HID 1.11, section 6.2.2.2).
enum class HIDItemSize : std::uint8_t { None = 0, One = 1, Two = 2, Four = 4 };

// Writes a HID report descriptor item by item (HID 1.11, section 6.2.2), little-endian data
// after each prefix:
//
//   HIDDescriptorWriter w;
//   w.item(HIDItemTag::UsagePage, hid::kGenericDesktopPage)
//       .item(HIDItemTag::Usage, hid::kGamePadUsage)
//       .collection(HIDCollectionType::Application)
//       ...
//       .endCollection();
//
// A value that the item cannot hold is not written; error() says which and the rest is
// still written, so that one mistake does not hide the next ones.
class HIDDescriptorWriter {
public:
    // A short item with the fewest data bytes (1, 2 or 4) that hold `value`: two's complement
    // for the items whose data is signed (hidItemIsSigned), unsigned for the others. A 0
    // takes one byte too, the form most descriptors use, though section 6.2.2.2 would allow
    // none.
    HIDDescriptorWriter& item(HIDItemTag tag, std::int64_t value);

    // A short item with exactly `size` data bytes, for a form a reader expects byte for byte.
    // The value must fit them as a signed or an unsigned number.
    HIDDescriptorWriter& item(HIDItemTag tag, std::int64_t value, HIDItemSize size);

    // A short item without data, such as End Collection, Push or Pop.
    HIDDescriptorWriter& item(HIDItemTag tag);

    // Collection (section 6.2.2.6) and End Collection.
    HIDDescriptorWriter& collection(HIDCollectionType type);
    HIDDescriptorWriter& endCollection();

    // A long item (section 6.2.2.3): at most 255 data bytes.
    HIDDescriptorWriter& longItem(std::uint8_t longTag, std::span<const std::uint8_t> data);

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t> takeBytes() { return std::move(bytes_); }

    // What could not be written, the first such item; none when everything was.
    const std::optional<std::string>& error() const { return error_; }

private:
    void append(HIDItemTag tag, std::int64_t value, HIDItemSize size);
    void fail(std::string what);

    std::vector<std::uint8_t> bytes_;
    std::optional<std::string> error_;
};

}  // namespace garvish
