#pragma once

#include <cstdint>

namespace garvish {

// A usage page and usage pair, as the application collections of a device carry them.
struct HIDUsagePair {
    std::uint32_t usagePage = 0;
    std::uint32_t usage = 0;
    friend bool operator==(const HIDUsagePair&, const HIDUsagePair&) = default;
};

}  // namespace garvish
