#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "mapping/output.h"

namespace garvish {

// Gives one input two jobs: nothing is sent at the press; a release within `ms` sends the
// tap output once (engaged and released at once); a hold of `ms` engages the hold output at
// exactly press + `ms`, until the release. The hold output may be of any kind, a layer
// included; the tap output of any kind that is not continuous. Either may be missing.
// Serialized form: {"type": "tap or hold", "tap": OUTPUT, "hold": OUTPUT, "ms": N}, with
// "tap" and "hold" left out when missing and N from 50 to 2000 (200 when left out).
class GXOutputTapOrHold final : public GXOutput {
public:
    static constexpr int kMinimumMs = 50, kMaximumMs = 2000, kDefaultMs = 200;

    static constexpr std::string_view serializationCode() { return "tap or hold"; }
    static std::shared_ptr<GXOutput> outputWithSerialization(const nlohmann::json& form);
    // Why a "tap or hold" form is refused, in words; empty when it is not.
    static std::string refusalOfForm(const nlohmann::json& form);

    GXOutputTapOrHold() = default;
    GXOutputTapOrHold(std::shared_ptr<GXOutput> tap, std::shared_ptr<GXOutput> hold,
                      int ms = kDefaultMs);
    ~GXOutputTapOrHold() override;

    const std::shared_ptr<GXOutput>& tap() const { return tap_; }
    const std::shared_ptr<GXOutput>& hold() const { return hold_; }
    int ms() const { return ms_; }

    std::optional<nlohmann::json> serialize() const override;
    void trigger(GXOutputEngine& engine) override;
    void untrigger(GXOutputEngine& engine) override;
    // Lost before the hold began: no tap.
    void release(GXOutputEngine& engine) override;
    bool holdsLayer() const override { return holding_ && hold_ && hold_->holdsLayer(); }
    void postLoadProcess(const std::vector<std::shared_ptr<GXMapping>>& mappings) override;

private:
    void startHolding(GXOutputEngine& engine);

    std::shared_ptr<GXOutput> tap_;
    std::shared_ptr<GXOutput> hold_;
    int ms_ = kDefaultMs;
    // The press's timer while it runs (0: none), and whether the hold side is engaged.
    std::uint64_t timer_ = 0;
    bool holding_ = false;
    // Lets a timer that fires after this output is gone know it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace garvish
