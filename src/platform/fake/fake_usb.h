#pragma once

// A scripted USB bus with any number of devices, for tests: it records every call the driver
// makes (open, configuration, interfaces, alternate settings, every OUT packet), keeps the
// reads it is given until a test completes them with scripted data, and can unplug and
// re-plug the device. Completions and notifications go through the run loop, as on the
// real bus.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "foundation/format.h"
#include "foundation/run_loop.h"
#include "platform/usb.h"

namespace garvish {

struct FakeUsbInterfaceConfig {
    // Endpoints of each alternate setting, index = alternate setting.
    std::vector<std::vector<UsbPipeProperties>> alternateSettings;
};

struct FakeUsbDeviceConfig {
    std::uint16_t vendorId = 0x045E;
    std::uint16_t productId = 0x02D1;
    std::uint16_t bcdDevice = 0x0203;
    // Interface 0's class, subclass and protocol: the wired pads' protocol unless changed.
    std::uint8_t interfaceClass = 0xFF, interfaceSubClass = 0x47, interfaceProtocol = 0xD0;
    // The port it is plugged into; two devices at once need two ports.
    std::string location = "1-1";
    std::vector<FakeUsbInterfaceConfig> interfaces;

    UsbDeviceIdentity identity() const {
        return {vendorId,       productId,         bcdDevice,         interfaceClass,
                interfaceSubClass, interfaceProtocol, location};
    }
    // errno values to fail these calls with; 0 lets them succeed.
    int createDeviceInterfaceErrno = 0;
    int createInterfacesErrno = 0;

    // The wired controller as far as the driver sees it: interface 0 with one OUT and one
    // IN interrupt pipe in alternate settings 0 and 1, and a second interface.
    static FakeUsbDeviceConfig xboxOneController() {
        const std::vector<UsbPipeProperties> pipes = {
            {kUsbOut, 1, kUsbInterrupt, 64, 4},
            {kUsbIn, 1, kUsbInterrupt, 64, 4},
        };
        FakeUsbDeviceConfig config;
        config.interfaces = {{{pipes, pipes}}, {{{}, {}}}};
        return config;
    }
};

// The error of every call on a device that was unplugged.
inline Error usbDeviceGone() { return posixError(ENODEV, "the device is gone"); }

class FakeUsbBus final : public UsbBus {
public:
    struct Packet {
        std::uint8_t interface;
        std::uint8_t pipeRef;
        std::vector<std::uint8_t> bytes;
        std::string location;  // of the device written to
    };

    explicit FakeUsbBus(RunLoop& loop) : state_(std::make_shared<State>(loop)) {}

    // The device is there without an arrival (plugged in before the program started). A
    // device already at its location is replaced, as if it was swapped unseen.
    void attach(FakeUsbDeviceConfig config) {
        std::erase_if(state_->devices,
                      [&](const auto& d) { return d->location == config.location; });
        state_->devices.push_back(std::make_shared<FakeUsbDeviceConfig>(std::move(config)));
    }
    // Plugs the device in and announces its arrival.
    void plug(FakeUsbDeviceConfig config) {
        attach(std::move(config));
        notify(state_->arrivals, state_->devices.back()->identity());
    }
    // Pulls the device at `location` out (without one, the first device plugged in):
    // its outstanding reads complete with no bytes, then the removal is announced.
    void unplug(const std::string& location = {}) {
        auto at = std::find_if(state_->devices.begin(), state_->devices.end(), [&](const auto& d) {
            return location.empty() || d->location == location;
        });
        if (at == state_->devices.end()) return;
        const std::shared_ptr<FakeUsbDeviceConfig> device = *at;
        state_->devices.erase(at);
        for (auto read = state_->reads.begin(); read != state_->reads.end();) {
            if (read->device == device) {
                finishRead(read, usbDeviceGone(), {});
                read = state_->reads.begin();
            } else {
                ++read;
            }
        }
        notify(state_->removals, device->identity());
    }

    // Completes the oldest outstanding read (of the device at `location`, when one is
    // given) with `bytes` (at most its length); false when no such read is outstanding.
    bool completeRead(const std::vector<std::uint8_t>& bytes, UsbResult result = success(),
                      const std::string& location = {}) {
        auto read = std::find_if(state_->reads.begin(), state_->reads.end(), [&](const auto& r) {
            return location.empty() || r.device->location == location;
        });
        if (read == state_->reads.end()) return false;
        finishRead(read, result, bytes);
        return true;
    }

    std::size_t outstandingReads() const { return state_->reads.size(); }
    const std::vector<std::string>& calls() const { return state_->calls; }
    const std::vector<Packet>& written() const { return state_->written; }
    void clearRecords() {
        state_->calls.clear();
        state_->written.clear();
    }
    // The length and pipe of the oldest outstanding read.
    std::uint32_t outstandingReadLength() const {
        return state_->reads.empty() ? 0 : state_->reads.front().length;
    }
    std::uint8_t outstandingReadPipe() const {
        return state_->reads.empty() ? 0 : state_->reads.front().pipeRef;
    }
    bool failArrivalRegistration = false;
    bool failRemovalRegistration = false;

    std::unique_ptr<UsbService> firstMatchingService(const UsbDeviceMatch& match) override {
        state_->calls.push_back("match " + match.description);
        for (const auto& device : state_->devices) {
            if (match.accepts(device->identity())) return std::make_unique<Service>(state_, device);
        }
        return nullptr;
    }

    std::unique_ptr<UsbNotification> addArrivalNotification(UsbDeviceMatch match,
                                                            Callback callback) override {
        if (failArrivalRegistration) return nullptr;
        return addWatch(true, std::move(match), std::move(callback));
    }
    std::unique_ptr<UsbNotification> addRemovalNotification(UsbDeviceMatch match,
                                                            Callback callback) override {
        if (failRemovalRegistration) return nullptr;
        return addWatch(false, std::move(match), std::move(callback));
    }

private:
    struct Watch {
        UsbDeviceMatch match;
        std::shared_ptr<Callback> callback;
    };
    struct PendingRead {
        std::shared_ptr<FakeUsbDeviceConfig> device;
        std::weak_ptr<bool> alive;
        std::uint8_t pipeRef;
        std::uint8_t* buffer;
        std::uint32_t length;
        UsbCompletion completion;
        const void* owner;
    };
    struct State {
        explicit State(RunLoop& l) : loop(l) {}
        RunLoop& loop;
        // The devices plugged in, in the order they came; a device that is unplugged and
        // plugged in again is a new one.
        std::vector<std::shared_ptr<FakeUsbDeviceConfig>> devices;
        bool present(const std::shared_ptr<FakeUsbDeviceConfig>& device) const {
            return std::find(devices.begin(), devices.end(), device) != devices.end();
        }
        std::vector<std::string> calls;
        std::vector<Packet> written;
        std::deque<PendingRead> reads;
        std::vector<Watch> arrivals, removals;
    };
    // Holds the bus's state, so that it may outlive the bus.
    class Registration final : public UsbNotification {
    public:
        Registration(std::shared_ptr<State> state, bool arrival, std::shared_ptr<Callback> cb)
            : state_(std::move(state)), arrival_(arrival), callback_(std::move(cb)) {}
        ~Registration() override {
            auto& list = arrival_ ? state_->arrivals : state_->removals;
            std::erase_if(list, [this](const Watch& w) { return w.callback == callback_; });
        }

    private:
        std::shared_ptr<State> state_;
        bool arrival_;
        std::shared_ptr<Callback> callback_;
    };

    class Interface final : public UsbInterface {
    public:
        Interface(std::shared_ptr<State> s, std::shared_ptr<FakeUsbDeviceConfig> d, int index)
            : state_(std::move(s)), device_(std::move(d)), index_(index) {}
        ~Interface() override { dropReads(); }

        UsbResult open() override { return record("open"); }
        UsbResult close() override {
            dropReads();
            return record("close");
        }
        UsbResult setAlternateInterface(std::uint8_t alt) override {
            if (UsbResult r = record(formatString("alt %d", alt)); !r) return r;
            if (alt >= config().alternateSettings.size())
                return posixError(ENOENT, "no such alternate setting");
            alternate_ = alt;
            return success();
        }
        Result<std::uint8_t> getNumEndpoints() override {
            if (!present()) return usbDeviceGone();
            return static_cast<std::uint8_t>(pipes().size());
        }
        Result<UsbPipeProperties> getPipeProperties(std::uint8_t pipeRef) override {
            if (!present()) return usbDeviceGone();
            if (pipeRef == 0 || pipeRef > pipes().size()) return posixError(ENOENT, "no such pipe");
            return pipes()[pipeRef - 1];
        }
        UsbResult readPipeAsync(std::uint8_t pipeRef, std::uint8_t* buffer, std::uint32_t length,
                                UsbCompletion completion) override {
            state_->calls.push_back(
                formatString("interface %d read pipe %d length %u", index_, pipeRef, length));
            if (!present()) return usbDeviceGone();
            state_->reads.push_back(
                {device_, alive_, pipeRef, buffer, length, std::move(completion), this});
            return success();
        }
        UsbResult writePipeAsync(std::uint8_t pipeRef, const std::uint8_t* bytes,
                                 std::uint32_t length, UsbCompletion completion) override {
            if (!present()) return usbDeviceGone();
            state_->written.push_back({static_cast<std::uint8_t>(index_), pipeRef,
                                       std::vector<std::uint8_t>(bytes, bytes + length),
                                       device_->location});
            std::weak_ptr<bool> alive = alive_;
            state_->loop.post([alive, completion = std::move(completion), length] {
                if (alive.lock()) completion(success(), length);
            });
            return success();
        }

    private:
        bool present() const { return state_->present(device_); }
        UsbResult record(const std::string& what) {
            state_->calls.push_back(formatString("interface %d %s", index_, what.c_str()));
            return present() ? success() : UsbResult(usbDeviceGone());
        }
        const FakeUsbInterfaceConfig& config() const { return device_->interfaces[index_]; }
        const std::vector<UsbPipeProperties>& pipes() const {
            static const std::vector<UsbPipeProperties> none;
            const auto& alts = config().alternateSettings;
            return alternate_ < alts.size() ? alts[alternate_] : none;
        }
        void dropReads() {
            std::erase_if(state_->reads, [this](const PendingRead& r) { return r.owner == this; });
        }

        std::shared_ptr<State> state_;
        std::shared_ptr<FakeUsbDeviceConfig> device_;
        int index_;
        std::size_t alternate_ = 0;
        std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    };

    class DeviceInterface final : public UsbDeviceInterface {
    public:
        DeviceInterface(std::shared_ptr<State> s, std::shared_ptr<FakeUsbDeviceConfig> d)
            : state_(std::move(s)), device_(std::move(d)) {}
        UsbResult open() override { return record("device open"); }
        UsbResult close() override { return record("device close"); }
        UsbResult setConfiguration(std::uint8_t configuration) override {
            return record(formatString("set configuration %d", configuration));
        }
        Result<std::vector<std::unique_ptr<UsbInterface>>> createInterfaces() override {
            if (UsbResult r = record("create interfaces"); !r) return r.error();
            if (device_->createInterfacesErrno != 0)
                return posixError(device_->createInterfacesErrno, "cannot list the interfaces");
            std::vector<std::unique_ptr<UsbInterface>> out;
            for (std::size_t i = 0; i < device_->interfaces.size(); ++i) {
                out.push_back(std::make_unique<Interface>(state_, device_, static_cast<int>(i)));
            }
            return out;
        }

    private:
        UsbResult record(const std::string& what) {
            state_->calls.push_back(what);
            return state_->present(device_) ? success() : UsbResult(usbDeviceGone());
        }
        std::shared_ptr<State> state_;
        std::shared_ptr<FakeUsbDeviceConfig> device_;
    };

    class Service final : public UsbService {
    public:
        Service(std::shared_ptr<State> s, std::shared_ptr<FakeUsbDeviceConfig> d)
            : state_(std::move(s)), device_(std::move(d)) {}
        UsbDeviceIdentity identity() const override { return device_->identity(); }
        Result<std::unique_ptr<UsbDeviceInterface>> createDeviceInterface() override {
            state_->calls.push_back("create device interface");
            if (device_->createDeviceInterfaceErrno != 0)
                return posixError(device_->createDeviceInterfaceErrno, "cannot open the device");
            return std::unique_ptr<UsbDeviceInterface>(
                std::make_unique<DeviceInterface>(state_, device_));
        }

    private:
        std::shared_ptr<State> state_;
        std::shared_ptr<FakeUsbDeviceConfig> device_;
    };

    std::unique_ptr<UsbNotification> addWatch(bool arrival, UsbDeviceMatch match,
                                              Callback callback) {
        auto shared = std::make_shared<Callback>(std::move(callback));
        (arrival ? state_->arrivals : state_->removals).push_back({std::move(match), shared});
        return std::make_unique<Registration>(state_, arrival, shared);
    }

    void notify(const std::vector<Watch>& list, const UsbDeviceIdentity& device) {
        for (const Watch& w : list) {
            if (!w.match.accepts(device)) continue;
            std::weak_ptr<Callback> callback = w.callback;
            state_->loop.post([callback] {
                if (auto cb = callback.lock()) (*cb)();
            });
        }
    }

    // Hands the read its bytes and posts its completion.
    void finishRead(std::deque<PendingRead>::iterator at, UsbResult result,
                    const std::vector<std::uint8_t>& bytes) {
        PendingRead read = std::move(*at);
        state_->reads.erase(at);
        const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), read.length));
        if (n > 0) std::memcpy(read.buffer, bytes.data(), n);
        state_->loop.post([alive = read.alive, completion = std::move(read.completion), result, n] {
            if (alive.lock()) completion(result, n);
        });
    }

    std::shared_ptr<State> state_;
};

}  // namespace garvish
