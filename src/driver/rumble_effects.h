#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "foundation/run_loop.h"
#include "platform/virtual_gamepad.h"

namespace garvish {

// The controller's rumble packet: command 0x09, the sequence, all four motors (0x0F),
// triggers off, the strong (left) and weak (right) motor as 0..127, on for the longest
// period (0xFF), no pause, repeated the most times (0xFF), so that the motors keep going
// until the next packet. Magnitudes 0 and 0 make the stop packet.
std::array<std::uint8_t, 13> rumblePacket(std::uint8_t sequence, std::uint16_t strong,
                                          std::uint16_t weak);

// The rumble effects of the virtual pad, kept as the kernel keeps them for a pad whose
// driver plays one rumble at a time (the memory-less force-feedback layer xpad uses), so
// that the same effects send the controller the same packets as through xpad:
//
//   upload ──> play(count) ──[delay]──> playing ──[length]──> stopped ──(count left)──┐
//                  ^                                                    [delay] <─────┘
//   play(0), erase, stopAll: stopped at once.
//
// Whenever what plays changes, the sum of the playing effects (each scaled by the gain,
// the sum held at 0xFFFF) goes out as one rumble packet; when the last one stops, the stop
// packet. Timers run on the loop.
class RumbleEffects final : public GamepadForceFeedback {
public:
    static constexpr int kMaxEffects = kVirtualGamepadEffects;
    static constexpr std::uint16_t kFullGain = 0xFFFF;
    using PacketSink = std::function<void(std::span<const std::uint8_t>)>;

    RumbleEffects(RunLoop& loop, PacketSink send);
    ~RumbleEffects() override;
    RumbleEffects(const RumbleEffects&) = delete;
    RumbleEffects& operator=(const RumbleEffects&) = delete;

    // Stores a new effect (id -1) or replaces effect `id`; answers its id, or -EINVAL for
    // an id that is not uploaded, -ENOSPC when all slots are taken. A playing effect that is
    // replaced starts again with its new values.
    int upload(const RumbleEffect& effect, int id = -1);
    // Stops the effect if it plays and frees its slot; -EINVAL for an unknown id.
    int erase(int id);
    // Plays the effect `count` times (0 stops it); -EINVAL for an unknown id.
    int play(int id, int count);
    void setGain(std::uint16_t gain);
    // Like upload, for the id the system chose: any id from 0 below kMaxEffects takes the
    // effect, whether or not one was stored there.
    int uploadAt(int id, const RumbleEffect& effect);
    // Stops and forgets every effect (the game closed the node, the pad or the driver went);
    // the stop packet goes out when something was playing.
    void stopAll();

    // The published pad's requests.
    int uploadEffect(int id, const RumbleEffect& effect) override { return uploadAt(id, effect); }
    int eraseEffect(int id) override { return erase(id); }
    int playEffect(int id, int count) override { return play(id, count); }
    void setEffectGain(std::uint16_t gain) override { setGain(gain); }

    bool playing(int id) const;
    int uploadedCount() const;

private:
    struct Slot {
        bool used = false;
        RumbleEffect effect;
        bool started = false;
        bool playing = false;
        int count = 0;
        RunLoop::TimerId timer = 0;
        bool timerSet = false;
    };

    bool valid(int id) const { return id >= 0 && id < kMaxEffects && slots_[id].used; }
    void schedule(int id, std::uint16_t ms, void (RumbleEffects::*step)(int));
    void cancelTimer(Slot& slot);
    void begin(int id);
    void end(int id);
    // Sends the sum of what plays; with `always` also when nothing plays (the stop packet).
    void send(bool always);

    RunLoop& loop_;
    PacketSink sink_;
    std::array<Slot, kMaxEffects> slots_{};
    std::uint16_t gain_ = kFullGain;
    std::uint8_t sequence_ = 0;
};

}  // namespace garvish
