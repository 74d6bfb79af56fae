#include "platform/linux/x11/xsettings.h"

#include <cstddef>

namespace garvish {

namespace {

// Layout: a byte-order byte (0 least significant byte first, 1 most), three unused bytes,
// a CARD32 serial and a CARD32 count of settings. Each setting: a CARD8 type (0 integer,
// 1 string, 2 colour), one unused byte, a CARD16 name length, the name padded to 4 bytes,
// a CARD32 serial of its last change, then the value: an INT32; or a CARD32 length and the
// bytes padded to 4; or four CARD16 colour channels.
class Reader {
public:
    Reader(std::span<const std::uint8_t> data, bool bigEndian) : data_(data), big_(bigEndian) {}

    bool skip(std::size_t n) {
        if (n > data_.size() - at_) return false;
        at_ += n;
        return true;
    }
    std::optional<std::uint32_t> card(std::size_t width) {
        if (width > data_.size() - at_) return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            const std::uint32_t byte = data_[at_ + (big_ ? i : width - 1 - i)];
            value = (value << 8) | byte;
        }
        at_ += width;
        return value;
    }
    std::optional<std::string_view> bytes(std::size_t n) {
        if (n > data_.size() - at_) return std::nullopt;
        std::string_view view(reinterpret_cast<const char*>(data_.data() + at_), n);
        at_ += n;
        return view;
    }

private:
    std::span<const std::uint8_t> data_;
    bool big_;
    std::size_t at_ = 0;
};

std::size_t padding(std::size_t length) { return (4 - length % 4) % 4; }

}  // namespace

std::optional<std::int32_t> xsettingsInteger(std::span<const std::uint8_t> data,
                                             std::string_view name) {
    if (data.size() < 12 || data[0] > 1) return std::nullopt;
    Reader reader(data, data[0] == 1);
    reader.skip(4);
    if (!reader.card(4)) return std::nullopt;  // serial
    const auto count = reader.card(4);
    if (!count) return std::nullopt;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto type = reader.card(1);
        if (!type || !reader.skip(1)) return std::nullopt;
        const auto nameLength = reader.card(2);
        if (!nameLength) return std::nullopt;
        const auto settingName = reader.bytes(*nameLength);
        if (!settingName || !reader.skip(padding(*nameLength)) || !reader.card(4))
            return std::nullopt;
        switch (*type) {
            case 0: {
                const auto value = reader.card(4);
                if (!value) return std::nullopt;
                if (*settingName == name) return static_cast<std::int32_t>(*value);
                break;
            }
            case 1: {
                const auto length = reader.card(4);
                if (!length || !reader.skip(*length) || !reader.skip(padding(*length)))
                    return std::nullopt;
                if (*settingName == name) return std::nullopt;
                break;
            }
            case 2:
                if (!reader.skip(8)) return std::nullopt;
                if (*settingName == name) return std::nullopt;
                break;
            default:
                return std::nullopt;  // an unknown type's size cannot be known
        }
    }
    return std::nullopt;
}

}  // namespace garvish
