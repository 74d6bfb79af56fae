#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "foundation/run_loop.h"
#include "platform/hid_device_source.h"
#include "platform/linux/pads/evdev_node.h"
#include "platform/linux/pads/udev_watch.h"

namespace garvish {

// The joystick event nodes (those udev marks ID_INPUT_JOYSTICK), each presented as a HID game
// pad (see EvdevReportEncoder): the pads whose kernel driver publishes no hidraw node (xpad)
// or one the input model cannot read (hid-steam). A node whose HID device also has a hidraw
// node that the mapper reads is left to that node, so that each pad is shown once; should
// such a hidraw node appear or become readable later, the event node is withdrawn.
class EvdevDeviceSource final : public HIDDeviceSource {
public:
    // Whether the mapper reads a hidraw node with this report descriptor.
    using HidrawDescriptorCheck = std::function<bool(std::span<const std::uint8_t> descriptor)>;

    EvdevDeviceSource(RunLoop& loop, HidrawDescriptorCheck readsHidraw);
    ~EvdevDeviceSource() override;

    Result<void> open(HIDDeviceSourceListener& listener) override;
    void close() override;
    void startReports(std::uint64_t id) override;
    void release(std::uint64_t id) override;

    // Which pads being read to take for this process alone (EVIOCGRAB) while grabbing is
    // on, so that a game gets the keys the mapper posts and not also the pad. Closing a
    // node, the pad going and the process ending give the node back.
    using GrabChoice = std::function<bool(const HIDDeviceProperties& pad)>;
    void setGrabChoice(GrabChoice choice);
    void setGrabbing(bool grabbing);

private:
    struct Node {
        std::string devnode;
        std::string hidSysPath;  // the HID device above the node; empty for xpad and the like
        std::unique_ptr<EvdevNode> node;
        std::unique_ptr<EvdevReportEncoder> encoder;
        RunLoop::WatchId watch = 0;
        bool stateSent = false;
        bool grabbed = false;
        unsigned resyncs = 0;
    };

    void attach(udev_device* device);
    void detach(const std::string& devnode);
    void deviceEvent(udev_device* device);
    void readEvents(std::uint64_t id);
    void sendState(std::uint64_t id, Node& node);
    void withdraw(std::uint64_t id);
    void recheckHidDevice(const std::string& hidSysPath);
    bool hidrawServes(udev_device* hid) const;
    void closeNode(Node& node);
    void updateGrab(Node& node);
    void updateGrabs();

    RunLoop& loop_;
    HidrawDescriptorCheck readsHidraw_;
    HIDDeviceSourceListener* listener_ = nullptr;
    std::unique_ptr<UdevWatch> udev_;
    std::shared_ptr<int> session_;  // expires on close, cancelling posted work
    std::map<std::uint64_t, Node> nodes_;
    std::uint64_t nextId_ = 1;
    GrabChoice grabChoice_;
    bool grabbing_ = false;
};

}  // namespace garvish
