#pragma once

// A game pad's /dev/uinput node for tests: records the frames written to it and plays the
// kernel's side of force feedback, queuing the requests a game's ioctls and writes make and
// keeping the answers the device gives.

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/linux/uinput/gamepad_uinput_node.h"

namespace garvish {

struct FakeGamepadUinput {
    std::vector<std::vector<input_event>> frames;
    std::deque<input_event> queued;
    std::map<std::uint32_t, uinput_ff_upload> uploads;  // begun and not yet ended
    std::map<std::uint32_t, uinput_ff_erase> erases;
    std::map<std::uint32_t, int> answers;  // request id to the answer it was ended with
    std::uint32_t nextRequest = 1;
    bool refuseWrites = false;

    // What a game's EVIOCSFF makes of a rumble effect with the id the kernel chose; answers
    // the request's id.
    std::uint32_t requestUpload(int effectId, std::uint16_t strong, std::uint16_t weak,
                                std::uint16_t length, std::uint16_t delay = 0,
                                std::uint16_t type = FF_RUMBLE) {
        uinput_ff_upload upload{};
        upload.request_id = nextRequest++;
        upload.effect.type = type;
        upload.effect.id = static_cast<__s16>(effectId);
        upload.effect.u.rumble.strong_magnitude = strong;
        upload.effect.u.rumble.weak_magnitude = weak;
        upload.effect.replay.length = length;
        upload.effect.replay.delay = delay;
        uploads[upload.request_id] = upload;
        queue(EV_UINPUT, UI_FF_UPLOAD, static_cast<std::int32_t>(upload.request_id));
        return upload.request_id;
    }
    // What EVIOCRMFF (or the game closing the node) makes of an erase: the stop first, then
    // the erase request.
    std::uint32_t requestErase(int effectId) {
        queue(EV_FF, static_cast<std::uint16_t>(effectId), 0);
        uinput_ff_erase erase{};
        erase.request_id = nextRequest++;
        erase.effect_id = static_cast<std::uint32_t>(effectId);
        erases[erase.request_id] = erase;
        queue(EV_UINPUT, UI_FF_ERASE, static_cast<std::int32_t>(erase.request_id));
        return erase.request_id;
    }
    void queue(std::uint16_t type, std::uint16_t code, std::int32_t value) {
        input_event event{};
        event.type = type;
        event.code = code;
        event.value = value;
        queued.push_back(event);
    }
    std::optional<int> answer(std::uint32_t request) const {
        const auto it = answers.find(request);
        if (it == answers.end()) return std::nullopt;
        return it->second;
    }
};

class FakeGamepadUinputNode final : public GamepadUinputNode {
public:
    explicit FakeGamepadUinputNode(std::shared_ptr<FakeGamepadUinput> state)
        : state_(std::move(state)) {}

    int fd() const override { return -1; }
    bool writeEvents(std::span<const input_event> events) override {
        if (state_->refuseWrites) return false;
        state_->frames.emplace_back(events.begin(), events.end());
        return true;
    }
    bool readEvent(input_event& event) override {
        if (state_->queued.empty()) return false;
        event = state_->queued.front();
        state_->queued.pop_front();
        return true;
    }
    bool beginUpload(std::uint32_t requestId, uinput_ff_upload& upload) override {
        return take(state_->uploads, requestId, upload);
    }
    void endUpload(const uinput_ff_upload& upload) override {
        state_->answers[upload.request_id] = upload.retval;
    }
    bool beginErase(std::uint32_t requestId, uinput_ff_erase& erase) override {
        return take(state_->erases, requestId, erase);
    }
    void endErase(const uinput_ff_erase& erase) override {
        state_->answers[erase.request_id] = erase.retval;
    }

private:
    // A begun request is the kernel's no more.
    template <class Request>
    static bool take(std::map<std::uint32_t, Request>& pending, std::uint32_t id, Request& out) {
        const auto it = pending.find(id);
        if (it == pending.end()) return false;
        out = it->second;
        pending.erase(it);
        return true;
    }

    std::shared_ptr<FakeGamepadUinput> state_;
};

}  // namespace garvish
