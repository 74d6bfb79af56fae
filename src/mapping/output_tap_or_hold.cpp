/*
 * Decides between a tap and a hold with one engine timer. The press starts it; if it fires, the
 * hold side is engaged until release, and if the release comes first, the tap side is pressed and
 * released at once. A nonzero timer_ therefore means undecided, and holding_ means the hold has
 * begun. Loading runs every check in refusalOfForm before it builds anything to keep.
 */
#include "mapping/output_tap_or_hold.h"

#include "mapping/output_engine.h"

namespace garvish {

namespace {

// A side of the form: nothing when left out; `refused` when it is there and unusable.
std::shared_ptr<GXOutput> sideOfForm(const nlohmann::json& form, const char* key, bool& refused) {
    const auto side = form.find(key);
    if (side == form.end() || side->is_null()) return nullptr;
    auto output = GXOutput::outputWithSerialization(*side);
    if (!output) refused = true;
    return output;
}

std::optional<int> msOfForm(const nlohmann::json& form) {
    const auto ms = form.find("ms");
    if (ms == form.end()) return GXOutputTapOrHold::kDefaultMs;
    // 200.0 is refused as a float, and so is an explicit null, which for a side counts as left
    // out.
    if (!ms->is_number_integer() && !ms->is_number_unsigned()) return std::nullopt;
    // An unsigned number too large for long long wraps to a negative one, so the range check still
    // refuses it.
    const auto value = ms->get<long long>();
    if (value < GXOutputTapOrHold::kMinimumMs || value > GXOutputTapOrHold::kMaximumMs)
        return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

GXOutputTapOrHold::GXOutputTapOrHold(std::shared_ptr<GXOutput> tap, std::shared_ptr<GXOutput> hold,
                                     int ms)
    : tap_(std::move(tap)), hold_(std::move(hold)), ms_(ms) {}

GXOutputTapOrHold::~GXOutputTapOrHold() { *alive_ = false; }

std::shared_ptr<GXOutput> GXOutputTapOrHold::outputWithSerialization(const nlohmann::json& form) {
    // Passing this check means "ms" is usable, so the dereference of msOfForm below has a value.
    if (!refusalOfForm(form).empty()) return nullptr;
    bool refused = false;
    auto tap = sideOfForm(form, "tap", refused);
    auto hold = sideOfForm(form, "hold", refused);
    return std::make_shared<GXOutputTapOrHold>(std::move(tap), std::move(hold), *msOfForm(form));
}

std::string GXOutputTapOrHold::refusalOfForm(const nlohmann::json& form) {
    if (!msOfForm(form))
        return "\"ms\" of a \"tap or hold\" output must be a whole number from 50 to 2000";
    bool refused = false;
    const auto tap = sideOfForm(form, "tap", refused);
    // `refused` is set only when the key is present, which form["tap"] on a const form requires.
    if (refused)
        return "the \"tap\" side of a \"tap or hold\" output is not usable: " +
               GXOutput::refusalOfSerialization(form["tap"]);
    if (tap && tap->isContinuous())
        return "the \"tap\" side of a \"tap or hold\" output cannot be continuous: a tap is "
               "over at once, so it would never move";
    sideOfForm(form, "hold", refused);
    if (refused)
        return "the \"hold\" side of a \"tap or hold\" output is not usable: " +
               GXOutput::refusalOfSerialization(form["hold"]);
    return {};
}

std::optional<nlohmann::json> GXOutputTapOrHold::serialize() const {
    nlohmann::json form{{"type", serializationCode()}, {"ms", ms_}};
    for (const auto& [key, side] : {std::pair{"tap", &tap_}, std::pair{"hold", &hold_}}) {
        if (!*side) continue;
        // A side that cannot be written (a key press with no key) is left out, as empty.
        if (auto written = (*side)->serialize()) form[key] = std::move(*written);
    }
    return form;
}

// With ms_ at 200, a release after 150 ms finds the timer running and taps; one after 250 ms finds
// timer_ at 0 and ends the hold.
void GXOutputTapOrHold::trigger(GXOutputEngine& engine) {
    holding_ = false;
    if (timer_) engine.cancelTimer(timer_);
    timer_ = engine.startTimer(std::chrono::milliseconds(ms_),
                               [this, alive = std::weak_ptr<bool>(alive_), &engine] {
                                   const auto stillHere = alive.lock();
                                   if (!stillHere || !*stillHere) return;
                                   // Left nonzero, timer_ would make the later release send a tap
                                   // and leave the hold engaged.
                                   timer_ = 0;
                                   startHolding(engine);
                               });
}

void GXOutputTapOrHold::startHolding(GXOutputEngine& engine) {
    // Set before the hold side runs, so holdsLayer() can already report a layer while it is being
    // pushed.
    holding_ = true;
    if (!hold_) return;
    hold_->setMagnitude(1);
    hold_->setRunning(true, engine);
    // A continuous output does its work in update(), so it has to join the engine's running
    // outputs.
    if (hold_->isContinuous()) engine.addRunningOutput(hold_);
}

void GXOutputTapOrHold::untrigger(GXOutputEngine& engine) {
    if (timer_) {
        // Released before the hold began: a tap.
        engine.cancelTimer(timer_);
        timer_ = 0;
        if (!tap_) return;
        tap_->setMagnitude(1);
        tap_->setRunning(true, engine);
        tap_->setMagnitude(0);
        tap_->setRunning(false, engine);
        return;
    }
    if (!holding_) return;
    holding_ = false;
    if (!hold_) return;
    // Zero magnitude is below the dead zone of the continuous mouse outputs, so their next update
    // ends them.
    hold_->setMagnitude(0);
    hold_->setRunning(false, engine);
}

void GXOutputTapOrHold::release(GXOutputEngine& engine) {
    if (timer_) engine.cancelTimer(timer_);
    // With timer_ at 0, an untrigger that follows cannot take the tap branch.
    timer_ = 0;
    GXOutput::release(engine);
}

// A side may be a mapping output loaded with only its target's name, which is resolved here.
void GXOutputTapOrHold::postLoadProcess(const std::vector<std::shared_ptr<GXMapping>>& mappings) {
    if (tap_) tap_->postLoadProcess(mappings);
    if (hold_) hold_->postLoadProcess(mappings);
}

}  // namespace garvish
