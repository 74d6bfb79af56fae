#pragma once

#include <optional>

#include "platform/double_click_setting.h"

namespace garvish {

// A double-click setting that a test chooses, counting how often it was read.
class FakeDoubleClickSetting final : public DoubleClickSetting {
public:
    explicit FakeDoubleClickSetting(std::optional<double> seconds = std::nullopt)
        : seconds_(seconds) {}
    std::optional<double> doubleClickSeconds() override {
        ++reads_;
        return seconds_;
    }
    void setSeconds(std::optional<double> seconds) { seconds_ = seconds; }
    int reads() const { return reads_; }

private:
    std::optional<double> seconds_;
    int reads_ = 0;
};

}  // namespace garvish
