#pragma once

#include <cmath>
#include <concepts>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace garvish {

// Reading the kind-specific members of an output's serialized form. A missing member reads
// as 0 (or false). A member that is present but does not fit its field is refused (nothing
// is answered), so that the caller drops the entry instead of binding some other action:
// a key of 70000 must not quietly become key 4464.

// An integer member: a JSON number with no fractional part inside the field's range.
template <std::integral Int>
std::optional<Int> readIntegerField(const nlohmann::json& form, std::string_view key) {
    const auto it = form.find(key);
    if (it == form.end()) return Int{0};
    if (it->is_number_unsigned()) {
        const auto value = it->template get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<Int>::max()))
            return std::nullopt;
        return static_cast<Int>(value);
    }
    if (it->is_number_integer()) {
        const auto value = it->template get<std::int64_t>();
        if constexpr (std::is_unsigned_v<Int>) {
            if (value < 0) return std::nullopt;
            if (static_cast<std::uint64_t>(value) > std::numeric_limits<Int>::max())
                return std::nullopt;
        } else {
            if (value < std::numeric_limits<Int>::min() || value > std::numeric_limits<Int>::max())
                return std::nullopt;
        }
        return static_cast<Int>(value);
    }
    if (it->is_number_float()) {
        const double value = it->template get<double>();
        if (!std::isfinite(value) || std::trunc(value) != value) return std::nullopt;
        if (value < static_cast<double>(std::numeric_limits<Int>::min()) ||
            value > static_cast<double>(std::numeric_limits<Int>::max()))
            return std::nullopt;
        return static_cast<Int>(value);
    }
    return std::nullopt;
}

// A single-precision member: any JSON number; values beyond the float range are clamped to
// its largest finite value of the same sign.
inline std::optional<float> readFloatField(const nlohmann::json& form, std::string_view key) {
    const auto it = form.find(key);
    if (it == form.end()) return 0.0f;
    if (!it->is_number()) return std::nullopt;
    const double value = it->get<double>();
    if (std::isnan(value)) return std::nullopt;
    constexpr double kMax = std::numeric_limits<float>::max();
    if (value > kMax) return std::numeric_limits<float>::max();
    if (value < -kMax) return -std::numeric_limits<float>::max();
    return static_cast<float>(value);
}

// A boolean member: true or false, or the number 0 or 1 standing for them.
inline std::optional<bool> readBoolField(const nlohmann::json& form, std::string_view key) {
    const auto it = form.find(key);
    if (it == form.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number_integer() || it->is_number_unsigned()) {
        const auto value = it->get<std::int64_t>();
        if (value == 0 || value == 1) return value == 1;
    }
    return std::nullopt;
}

}  // namespace garvish
