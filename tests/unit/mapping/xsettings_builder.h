/*
 * Lays out the bytes of an XSETTINGS property in either byte order, so that tests can feed a
 * reader data they control. The constructor writes a 12-byte header; each adding call then appends
 * one whole entry and rewrites the count, so bytes() matches its own count after every call.
 * Entries keep the order in which they were added.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace garvish {

// Builds an _XSETTINGS_SETTINGS property, one setting at a time.
class SettingsBuilder {
public:
    explicit SettingsBuilder(bool bigEndian) : big_(bigEndian) {
        bytes_ = {static_cast<std::uint8_t>(big_ ? 1 : 0), 0, 0, 0};
        card(4, 7);  // serial
        card(4, 0);  // count, patched as settings are added
    }
    SettingsBuilder& integer(const std::string& name, std::int32_t value) {
        header(0, name);
        card(4, static_cast<std::uint32_t>(value));
        return *this;
    }
    SettingsBuilder& string(const std::string& name, const std::string& value) {
        header(1, name);
        card(4, value.size());
        bytes_.insert(bytes_.end(), value.begin(), value.end());
        pad(value.size());
        return *this;
    }
    SettingsBuilder& colour(const std::string& name) {
        header(2, name);
        for (int i = 0; i < 4; ++i) card(2, 0xffff);
        return *this;
    }
    std::vector<std::uint8_t> bytes() const { return bytes_; }

private:
    void header(std::uint8_t type, const std::string& name) {
        ++count_;
        patchCount();
        bytes_.push_back(type);
        bytes_.push_back(0);
        card(2, name.size());
        bytes_.insert(bytes_.end(), name.begin(), name.end());
        pad(name.size());
        card(4, 1);  // last change serial
    }
    void card(int width, std::uint32_t value) {
        for (int i = 0; i < width; ++i) {
            // 400 (0x190) in four bytes becomes 90 01 00 00 little-endian and 00 00 01 90
            // big-endian.
            const int shift = big_ ? 8 * (width - 1 - i) : 8 * i;
            bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    // The outer % 4 keeps an aligned length from gaining four bytes: 13 gets 3 zeros, 16 gets
    // none.
    void pad(std::size_t length) { bytes_.resize(bytes_.size() + (4 - length % 4) % 4, 0); }
    // The count sits in bytes 8 to 11, after the order byte, its padding and the serial.
    void patchCount() {
        for (int i = 0; i < 4; ++i) {
            const int shift = big_ ? 8 * (3 - i) : 8 * i;
            bytes_[8 + i] = static_cast<std::uint8_t>(count_ >> shift);
        }
    }

    bool big_;
    std::uint32_t count_ = 0;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace garvish
