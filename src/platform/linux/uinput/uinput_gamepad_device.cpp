/*
 * Publishes a HID game pad through uinput and serves the rumble requests that games send back.
 * Reports go one way: the encoder turns each into evdev events, which the node writes in one
 * batch. Requests go the other way: the run loop signals the node's descriptor, the queue is
 * drained, and each request goes to the handler, if there is one. Uploads and erases are fetched,
 * answered and ended in the same call, because the game's own ioctl waits for that answer.
 */
#include "platform/linux/uinput/uinput_gamepad_device.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "foundation/log.h"

namespace garvish {

UinputDeviceDescription UinputGamepadDevice::description(
    const GamepadEventEncoder& encoder, const std::string& productString,
    std::span<const std::uint8_t> initialState) {
    UinputDeviceDescription d;
    d.name = productString;
    d.busType = kVirtualGamepadBus;
    d.vendor = kVirtualGamepadVendorId;
    d.product = kVirtualGamepadProductId;
    d.version = static_cast<std::uint16_t>(kVirtualGamepadVersion);
    // EV_SYN is not listed because the kernel enables it for every input device.
    d.eventTypes = {EV_KEY, EV_ABS, EV_FF};
    d.keys = encoder.keys();
    GamepadEventEncoder reader = encoder;  // encoding reuses the encoder's storage
    // The span points into the copy's storage, so the copy has to live until the axes below have
    // been read.
    const std::span<const input_event> initial = reader.encode(initialState);
    for (const auto& axis : encoder.axes()) {
        const auto event = std::find_if(initial.begin(), initial.end(), [&](const input_event& e) {
            return e.type == EV_ABS && e.code == axis.code;
        });
        // The axis starts where the initial report puts it, so a control that rests away from
        // zero, such as a stick centred at 128, does not appear deflected before the first report.
        const std::int32_t value = event != initial.end() ? event->value : 0;
        d.absoluteAxes.push_back(
            {axis.code, axis.minimum, axis.maximum, 0, axis.fuzz, axis.flat, value});
    }
    d.forceFeedback = {FF_RUMBLE, FF_GAIN};
    d.effectsMax = kVirtualGamepadEffects;
    d.purpose = "for the virtual game pad";
    return d;
}

Result<std::unique_ptr<UinputGamepadDevice>> UinputGamepadDevice::create(
    RunLoop& loop, const std::vector<std::uint8_t>& descriptor, const std::string& productString,
    const std::vector<std::uint8_t>& initialState) {
    auto encoder = GamepadEventEncoder::fromDescriptor(descriptor);
    if (!encoder) return encoder.error();
    // Reads the encoder here, before it is moved into the device below.
    auto node = LinuxGamepadUinputNode::create(description(*encoder, productString, initialState));
    if (!node) return node.error();
    return std::make_unique<UinputGamepadDevice>(loop, std::move(*encoder), std::move(*node));
}

UinputGamepadDevice::UinputGamepadDevice(RunLoop& loop, GamepadEventEncoder encoder,
                                         std::unique_ptr<GamepadUinputNode> node)
    : loop_(loop), encoder_(std::move(encoder)), node_(std::move(node)) {
    // A node may have no descriptor to watch (-1); reports can still be written, but no requests
    // are read.
    if (node_->fd() >= 0) {
        watch_ = loop_.watchFd(node_->fd(), [this] { readRequests(); });
        watching_ = true;
    }
}

UinputGamepadDevice::~UinputGamepadDevice() {
    // The callback holds this object's address and the loop watches the node's descriptor, so the
    // watch must end before the members are destroyed.
    if (watching_) loop_.unwatch(watch_);
}

void UinputGamepadDevice::updateHIDState(const std::vector<std::uint8_t>& report) {
    // The encoded events live in the encoder until its next call, so they are written straight
    // away.
    if (!node_->writeEvents(encoder_.encode(report)) && !reportedWriteError_) {
        // Once is enough: the next report would fail the same way.
        reportedWriteError_ = true;
        logf(LogLevel::Error, "cannot send the game pad state to /dev/uinput");
    }
}

void UinputGamepadDevice::readRequests() {
    input_event event;
    // Drains the queue, since several requests may be waiting behind one wake-up. For uploads and
    // erases the event's value is only the request id; the details have to be fetched with it.
    while (node_->readEvent(event)) {
        if (event.type == EV_UINPUT && event.code == UI_FF_UPLOAD) {
            upload(static_cast<std::uint32_t>(event.value));
        } else if (event.type == EV_UINPUT && event.code == UI_FF_ERASE) {
            erase(static_cast<std::uint32_t>(event.value));
        } else if (event.type == EV_FF && handler_) {
            // Gain shares the code field with effect ids, so it is told apart first. Ids stay
            // below kVirtualGamepadEffects, the limit the description announced. The value of a
            // play event is a repeat count, where 0 stops the effect, so a negative one becomes a
            // stop; a gain of 70000 becomes 65535.
            if (event.code == FF_GAIN)
                handler_->setEffectGain(
                    static_cast<std::uint16_t>(std::clamp<std::int32_t>(event.value, 0, 0xFFFF)));
            else if (event.code < kVirtualGamepadEffects)
                handler_->playEffect(event.code, std::max<std::int32_t>(event.value, 0));
        }
    }
}

void UinputGamepadDevice::upload(std::uint32_t requestId) {
    uinput_ff_upload request;
    // When the fetch fails there is no request to answer. Once it succeeds, every path must reach
    // endUpload, or the game stays blocked in its ioctl.
    if (!node_->beginUpload(requestId, request)) return;
    const ff_effect& effect = request.effect;
    if (!handler_) {
        request.retval = -ENODEV;
    } else if (effect.type != FF_RUMBLE) {
        // The effect's parameters are a union, so the rumble members may be read only after the
        // type has been checked.
        request.retval = -EINVAL;
    } else {
        // The effect id comes from the kernel, and later play and erase requests name the effect
        // by it.
        const int answer = handler_->uploadEffect(
            effect.id, {effect.u.rumble.strong_magnitude, effect.u.rumble.weak_magnitude,
                        effect.replay.length, effect.replay.delay});
        // A negative answer is passed to the game as its error code; zero and above all mean
        // success.
        request.retval = answer < 0 ? answer : 0;
    }
    node_->endUpload(request);
}

void UinputGamepadDevice::erase(std::uint32_t requestId) {
    uinput_ff_erase request;
    if (!node_->beginErase(requestId, request)) return;
    // Without a handler an erase is answered with success, unlike an upload, which gets -ENODEV.
    const int answer = handler_ ? handler_->eraseEffect(static_cast<int>(request.effect_id)) : 0;
    request.retval = answer < 0 ? answer : 0;
    node_->endErase(request);
}

BrindleDeviceFactory UinputGamepadDevice::factory(RunLoop& loop) {
    // The factory keeps a reference to the loop, so the loop must outlive it and the devices it
    // makes.
    return
        [&loop](const std::vector<std::uint8_t>& descriptor, const std::string& productString,
                const std::vector<std::uint8_t>& initialState) -> std::unique_ptr<BrindleDevice> {
            auto device = create(loop, descriptor, productString, initialState);
            if (device) return std::move(*device);
            const Error& error = device.error();
            // Permission and missing-module errors get a short hint of their own; any other error
            // prints its own description. In each case the caller gets a null pointer and no error
            // value, so this output is where the reason appears.
            if (error.code == EACCES || error.code == EPERM) {
                std::fputs(
                    "garvish: no permission to open /dev/uinput for the virtual game pad; install "
                    "resources/udev/70-garvish.rules (see README) and log in again\n",
                    stderr);
            } else if (error.code == ENOENT || error.code == ENODEV || error.code == ENXIO) {
                std::fputs(
                    "garvish: /dev/uinput is missing; load the uinput kernel module "
                    "(modprobe uinput)\n",
                    stderr);
            } else {
                std::fprintf(stderr, "garvish: %s\n", error.localizedDescription.c_str());
            }
            return nullptr;
        };
}

}  // namespace garvish
