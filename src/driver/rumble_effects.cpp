/*
 * Turns uploaded effects into combined motor packets. An effect's id is the index of its slot;
 * play starts it, then begin and end hand over to each other through the slot's single timer until
 * the count is used up. They change the slot's flags and leave the packet to send, which adds up
 * the slots marked playing. Nothing here takes a lock, so calls and timer callbacks must not
 * overlap.
 */
#include "driver/rumble_effects.h"

#include <algorithm>
#include <cerrno>

namespace garvish {

namespace {
constexpr std::uint8_t kRumbleCommand = 0x09;
constexpr std::uint8_t kAllMotors = 0x0F;
// A 16-bit magnitude onto the motor's 0..127.
constexpr std::uint32_t kMagnitudeDivisor = 512;
}  // namespace

// Dividing by 512 maps 65535 to 127 and 32768 to 64; a magnitude below 512 becomes 0 and leaves
// its motor off.
std::array<std::uint8_t, 13> rumblePacket(std::uint8_t sequence, std::uint16_t strong,
                                          std::uint16_t weak) {
    return {kRumbleCommand,
            0x00,
            sequence,
            0x09,  // payload length
            0x00,
            kAllMotors,
            0x00,  // left trigger motor
            0x00,  // right trigger motor
            static_cast<std::uint8_t>(strong / kMagnitudeDivisor),
            static_cast<std::uint8_t>(weak / kMagnitudeDivisor),
            0xFF,  // on period
            0x00,  // off period
            0xFF};  // repeat count
}

RumbleEffects::RumbleEffects(RunLoop& loop, PacketSink send)
    : loop_(loop), sink_(std::move(send)) {}

// Pending callbacks hold this object's address, so they are cancelled before it goes. No packet
// leaves from here; stopAll is the call that silences the motors.
RumbleEffects::~RumbleEffects() {
    for (Slot& slot : slots_) cancelTimer(slot);
}

int RumbleEffects::upload(const RumbleEffect& effect, int id) {
    if (id < 0) {
        const auto free = std::find_if(slots_.begin(), slots_.end(),
                                       [](const Slot& s) { return !s.used; });
        if (free == slots_.end()) return -ENOSPC;
        id = static_cast<int>(free - slots_.begin());
        *free = Slot{};
        free->used = true;
    } else if (!valid(id)) {
        return -EINVAL;
    }
    Slot& slot = slots_[static_cast<std::size_t>(id)];
    slot.effect = effect;
    if (slot.started) {
        // Starts again with the new values, after its delay, without a packet of its own
        // in between.
        cancelTimer(slot);
        slot.playing = false;
        schedule(id, effect.delay, &RumbleEffects::begin);
    }
    return id;
}

int RumbleEffects::uploadAt(int id, const RumbleEffect& effect) {
    if (id < 0 || id >= kMaxEffects) return -EINVAL;
    Slot& slot = slots_[static_cast<std::size_t>(id)];
    if (!slot.used) {
        slot = Slot{};
        // Marking the slot used first lets upload accept the id; a fresh slot is not started, so
        // upload then merely stores the effect.
        slot.used = true;
    }
    return upload(effect, id);
}

int RumbleEffects::erase(int id) {
    if (!valid(id)) return -EINVAL;
    Slot& slot = slots_[static_cast<std::size_t>(id)];
    // The system stops an effect before it erases it; a stopped one goes without a packet.
    if (slot.started || slot.playing) play(id, 0);
    cancelTimer(slot);
    slot = Slot{};
    return 0;
}

int RumbleEffects::play(int id, int count) {
    if (!valid(id)) return -EINVAL;
    Slot& slot = slots_[static_cast<std::size_t>(id)];
    cancelTimer(slot);
    if (count > 0) {
        slot.started = true;
        slot.playing = false;
        slot.count = count;
        if (slot.effect.delay == 0) {
            begin(id);
        } else {
            schedule(id, slot.effect.delay, &RumbleEffects::begin);
            // The waiting effect adds nothing yet: this refreshes the sum of the others and sends
            // nothing when none plays.
            send(false);
        }
        return 0;
    }
    // Read before the flags are cleared, because an effect still waiting for its delay needs no
    // stop packet.
    const bool wasPlaying = slot.playing;
    slot.started = false;
    slot.playing = false;
    slot.count = 0;
    send(wasPlaying);
    return 0;
}

void RumbleEffects::setGain(std::uint16_t gain) {
    gain_ = gain;
    send(false);
}

void RumbleEffects::stopAll() {
    bool anyPlaying = false;
    for (Slot& slot : slots_) {
        anyPlaying = anyPlaying || slot.playing;
        cancelTimer(slot);
        slot = Slot{};
    }
    send(anyPlaying);
}

bool RumbleEffects::playing(int id) const {
    return valid(id) && slots_[static_cast<std::size_t>(id)].playing;
}

int RumbleEffects::uploadedCount() const {
    return static_cast<int>(
        std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.used; }));
}

void RumbleEffects::schedule(int id, std::uint16_t ms, void (RumbleEffects::*step)(int)) {
    Slot& slot = slots_[static_cast<std::size_t>(id)];
    cancelTimer(slot);
    slot.timer = loop_.postDelayed(std::chrono::milliseconds(ms), [this, id, step] {
        // Cleared before the step runs, since begin and end may schedule again and cancelTimer
        // would otherwise cancel a timer that has already fired.
        slots_[static_cast<std::size_t>(id)].timerSet = false;
        (this->*step)(id);
    });
    slot.timerSet = true;
}

void RumbleEffects::cancelTimer(Slot& slot) {
    if (slot.timerSet) loop_.cancel(slot.timer);
    slot.timerSet = false;
}

void RumbleEffects::begin(int id) {
    Slot& slot = slots_[static_cast<std::size_t>(id)];
    slot.playing = true;
    // A length of 0 sets no timer, so the effect plays on until another call stops or replaces it.
    if (slot.effect.length > 0) schedule(id, slot.effect.length, &RumbleEffects::end);
    send(true);
}

void RumbleEffects::end(int id) {
    Slot& slot = slots_[static_cast<std::size_t>(id)];
    slot.playing = false;
    // With a count of 2, the first end leaves 1 and schedules begin again; the second leaves 0 and
    // finishes the effect.
    if (--slot.count > 0) {
        schedule(id, slot.effect.delay, &RumbleEffects::begin);
    } else {
        slot.started = false;
    }
    // Forced, so that the pause between two repetitions also silences the motors when nothing else
    // plays.
    send(true);
}

void RumbleEffects::send(bool always) {
    std::uint32_t strong = 0, weak = 0;
    bool any = false;
    for (const Slot& slot : slots_) {
        if (!slot.playing) continue;
        any = true;
        // Multiplying before dividing keeps the precision: 32768 at gain 32768 gives 16384, which
        // is 32 on the motor. Holding the sum after each slot keeps it within the 16-bit cast
        // below.
        strong = std::min<std::uint32_t>(strong + std::uint32_t{slot.effect.strong} * gain_ / 0xFFFF,
                                         0xFFFF);
        weak = std::min<std::uint32_t>(weak + std::uint32_t{slot.effect.weak} * gain_ / 0xFFFF,
                                       0xFFFF);
    }
    if (!any && !always) return;
    if (!sink_) return;
    const auto packet = rumblePacket(sequence_++, static_cast<std::uint16_t>(strong),
                                     static_cast<std::uint16_t>(weak));
    sink_(packet);
}

}  // namespace garvish
