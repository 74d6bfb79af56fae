/*
 * Reads game controllers through their evdev event nodes and presents them to the listener as HID
 * devices, with a report descriptor and reports made by an encoder. A pad whose hidraw node can be
 * used instead is left out, or withdrawn once such a node appears. attach() opens and announces a
 * pad, startReports() watches it, and readEvents() sends its opening state and then its changes.
 * Listener calls may close the source or drop nodes, so the code checks the session token and the
 * id again after them.
 */
#include "platform/linux/pads/evdev_device_source.h"

#include <fcntl.h>
#include <libudev.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "foundation/log.h"
#include "platform/linux/pads/hidraw_node.h"

namespace garvish {
namespace {

// udev may mark several nodes of one pad as a joystick, such as the older js nodes; only those
// named "event..." speak the evdev protocol. The devnode test lets attach() use the path without a
// null check.
bool isJoystickEventNode(udev_device* device) {
    const char* sysname = udev_device_get_sysname(device);
    const char* joystick = udev_device_get_property_value(device, "ID_INPUT_JOYSTICK");
    return sysname && std::strncmp(sysname, "event", 5) == 0 && joystick &&
           std::strcmp(joystick, "1") == 0 && udev_device_get_devnode(device);
}

// The name of the input device above an event node, which needs no access to the node.
std::string inputName(udev_device* device) {
    udev_device* input = udev_device_get_parent_with_subsystem_devtype(device, "input", nullptr);
    const char* name = input ? udev_device_get_sysattr_value(input, "name") : nullptr;
    return name ? name : "";
}

// The path identifies the physical HID device, so event nodes and hidraw nodes below the same
// device can be matched by it.
std::string hidPathOf(udev_device* device) {
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr);
    const char* path = hid ? udev_device_get_syspath(hid) : nullptr;
    return path ? path : "";
}

}  // namespace

EvdevDeviceSource::EvdevDeviceSource(RunLoop& loop, HidrawDescriptorCheck readsHidraw)
    : loop_(loop), readsHidraw_(std::move(readsHidraw)) {}

EvdevDeviceSource::~EvdevDeviceSource() { close(); }

// The listener and session are set only once the udev watch exists, so a failed open leaves the
// source closed.
Result<void> EvdevDeviceSource::open(HIDDeviceSourceListener& listener) {
    close();
    // Event nodes come and go; a hidraw node that appears may take over a pad.
    auto watch = UdevWatch::open(loop_, {"input", "hidraw"},
                                 [this](udev_device* device) { deviceEvent(device); });
    if (!watch) return watch.error();
    udev_ = std::move(*watch);
    listener_ = &listener;
    session_ = std::make_shared<int>(0);
    // The watch is already running when the scan is made, so a pad may turn up through both;
    // attach() ignores the second.
    udev_->announceLater(udev_->scan("input", "ID_INPUT_JOYSTICK", "1"),
                         [this](udev_device* device) { attach(device); });
    return success();
}

// Nodes are dropped without release reports or detach calls. Resetting the session makes work
// already posted to the loop return without touching the source.
void EvdevDeviceSource::close() {
    for (auto& [id, node] : nodes_) closeNode(node);
    nodes_.clear();
    udev_.reset();
    session_.reset();
    listener_ = nullptr;
}

// The encoder is kept, because withdraw() may still need it to let go of held controls after the
// node itself has closed.
void EvdevDeviceSource::closeNode(Node& node) {
    if (node.watch) loop_.unwatch(node.watch);
    node.watch = 0;
    node.node.reset();  // closing the node ends a grab
    node.grabbed = false;
}

void EvdevDeviceSource::setGrabChoice(GrabChoice choice) {
    grabChoice_ = std::move(choice);
    updateGrabs();
}

// The wish is remembered as well as applied: a pad that starts reporting later picks it up in
// startReports().
void EvdevDeviceSource::setGrabbing(bool grabbing) {
    grabbing_ = grabbing;
    updateGrabs();
}

void EvdevDeviceSource::updateGrabs() {
    for (auto& [id, node] : nodes_) updateGrab(node);
}

// Brings one pad's grab in line with the current wishes, and can be called at any time, since it
// acts only on a difference.
void EvdevDeviceSource::updateGrab(Node& node) {
    if (!node.node) return;
    const HIDDeviceProperties& pad = node.node->info().properties;
    // A pad is held only while its reports are being read; otherwise its input would be kept from
    // other programs and reach nobody. An unset choice holds no pad.
    const bool wanted = grabbing_ && node.watch && grabChoice_ && grabChoice_(pad);
    if (wanted == node.grabbed) return;
    if (auto grabbed = node.node->grab(wanted); !grabbed) {
        logf(LogLevel::Warning, "%s (\"%s\"): %s.", grabbed.error().localizedDescription.c_str(),
             pad.product.value_or("").c_str(),
             wanted ? "another program holds it, so games see the pad too" : "it stays held");
        // node.grabbed keeps its old value, so the next update tries again.
        return;
    }
    node.grabbed = wanted;
    logf(LogLevel::Info,
         wanted ? "Holding \"%s\" (%s) while events are simulated." : "Giving \"%s\" (%s) back.",
         pad.product.value_or("").c_str(), node.devnode.c_str());
}

// Tells whether the pad can be left to its hidraw node: the check must accept the report
// descriptor from sysfs, and one hidraw node below the HID device must open for reading. Any
// failure on the way gives false, which keeps the pad on evdev.
bool EvdevDeviceSource::hidrawServes(udev_device* hid) const {
    const char* hidPath = udev_device_get_syspath(hid);
    if (!hidPath || !readsHidraw_) return false;
    const auto sysfs = readHidSysfs(hidPath);
    if (!sysfs || !readsHidraw_(sysfs->reportDescriptor)) return false;
    bool serves = false;
    if (udev_enumerate* enumerate = udev_enumerate_new(udev_->context())) {
        // The parent match limits the scan to this HID device and what lies below it, so another
        // pad's hidraw node cannot count.
        udev_enumerate_add_match_parent(enumerate, hid);
        udev_enumerate_add_match_subsystem(enumerate, "hidraw");
        udev_enumerate_scan_devices(enumerate);
        udev_list_entry* entry;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
            udev_device* hidraw =
                udev_device_new_from_syspath(udev_->context(), udev_list_entry_get_name(entry));
            const char* devnode = hidraw ? udev_device_get_devnode(hidraw) : nullptr;
            // Readable now: the hidraw source opens it the same way.
            const int fd = devnode ? ::open(devnode, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
            if (fd >= 0) {
                ::close(fd);
                serves = true;
            }
            // devnode points into this device, so it is released after the open, and before the
            // break so that an early end does not leak it.
            if (hidraw) udev_device_unref(hidraw);
            if (serves) break;
        }
        udev_enumerate_unref(enumerate);
    }
    return serves;
}

void EvdevDeviceSource::attach(udev_device* device) {
    if (!listener_ || !isJoystickEventNode(device)) return;
    const std::string devnode = udev_device_get_devnode(device);
    for (const auto& [id, node] : nodes_)
        if (node.devnode == devnode) return;  // already announced
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr);
    // A pad without a HID parent has no hidraw node to prefer and goes straight to evdev.
    if (hid && hidrawServes(hid)) {
        logf(LogLevel::Debug, "Reading \"%s\" through its hidraw node, not %s.",
             inputName(device).c_str(), devnode.c_str());
        return;
    }
    auto opened = EvdevNode::open(devnode);
    if (!opened) {
        logf(LogLevel::Error,
             "Cannot read the game controller \"%s\" at %s: %s. Joystick event nodes belong to "
             "the user logged in at the seat (systemd's uaccess); a session without a seat, "
             "such as one over ssh, needs membership of the group \"input\".",
             inputName(device).c_str(), devnode.c_str(),
             opened.error().localizedDescription.c_str());
        // No entry is kept and the listener is not told, so a later removal of this node finds
        // nothing to detach.
        return;
    }
    Node node;
    node.devnode = devnode;
    node.hidSysPath = hidPathOf(device);
    node.node = std::move(*opened);
    // The encoder is built from the capabilities read at open; its descriptor and its reports must
    // come from the same instance to agree.
    node.encoder = std::make_unique<EvdevReportEncoder>(node.node->info().capabilities);
    const HIDDeviceProperties& properties = node.node->info().properties;
    for (const std::string& problem : node.encoder->problems())
        logf(LogLevel::Warning, "Game controller \"%s\" at %s: %s.",
             properties.product.value_or("").c_str(), devnode.c_str(), problem.c_str());
    HIDSourceDevice announced;
    announced.id = nextId_++;
    announced.properties = properties;
    announced.reportDescriptor = node.encoder->descriptor();
    // The map holds the entry before the listener hears of it, so startReports() works from within
    // the callback. The announced data was copied earlier, as the node is moved away here.
    nodes_.emplace(announced.id, std::move(node));
    listener_->hidDeviceAttached(announced);
}

void EvdevDeviceSource::detach(const std::string& devnode) {
    for (auto it = nodes_.begin(); it != nodes_.end(); ++it) {
        if (it->second.devnode == devnode) {
            withdraw(it->first);
            return;
        }
    }
}

// Takes a pad out completely and tells the listener. The id comes by value, because detach()
// passes the key of the very entry erased here.
void EvdevDeviceSource::withdraw(std::uint64_t id) {
    auto found = nodes_.find(id);
    if (found == nodes_.end()) return;
    // Whatever the pad held is let go before it goes, so that no key stays down.
    Node& node = found->second;
    // A listener that has not yet had a first report holds no state to undo, so nothing is
    // released for it.
    const bool release = node.stateSent && node.encoder->releaseAll();
    std::vector<std::uint8_t> last;
    if (release) {
        // The bytes are copied out because the encoder is destroyed with the entry, before the
        // report is delivered.
        auto report = node.encoder->takeReport();
        last.assign(report.begin(), report.end());
    }
    closeNode(node);
    nodes_.erase(found);
    std::weak_ptr<int> session = session_;
    // The entry is gone before either call, so a listener that calls back in finds the pad already
    // removed. The first call may close the source, so the token is tested before the detach is
    // sent.
    if (release && listener_) listener_->hidInputReport(id, last);
    if (!session.expired() && listener_) listener_->hidDeviceDetached(id);
}

void EvdevDeviceSource::recheckHidDevice(const std::string& hidSysPath) {
    // Ids are gathered first, since withdraw() erases from the map and would upset a loop over it.
    // One HID device can have more than one event node.
    std::vector<std::uint64_t> served;
    for (const auto& [id, node] : nodes_)
        if (!hidSysPath.empty() && node.hidSysPath == hidSysPath) served.push_back(id);
    if (served.empty()) return;
    udev_device* hid = udev_device_new_from_syspath(udev_->context(), hidSysPath.c_str());
    const bool hidraw = hid && hidrawServes(hid);
    if (hid) udev_device_unref(hid);
    if (!hidraw) return;
    std::weak_ptr<int> session = session_;
    for (std::uint64_t id : served) {
        // Each withdrawal runs listener code that may close the source or remove further pads, so
        // both are checked on every turn.
        if (session.expired()) return;
        auto found = nodes_.find(id);
        if (found == nodes_.end()) continue;
        logf(LogLevel::Info, "Reading \"%s\" through its hidraw node from now on, not %s.",
             found->second.node ? found->second.node->info().properties.product.value_or("").c_str()
                                : "",
             found->second.devnode.c_str());
        withdraw(id);
    }
}

void EvdevDeviceSource::deviceEvent(udev_device* device) {
    const char* action = udev_device_get_action(device);
    const char* subsystem = udev_device_get_subsystem(device);
    const char* devnode = udev_device_get_devnode(device);
    if (action && subsystem && std::strcmp(subsystem, "hidraw") == 0) {
        // A node that could not be opened when it was added may be readable by a later change
        // event, so both lead to a new check.
        if (std::strcmp(action, "add") == 0 || std::strcmp(action, "change") == 0)
            recheckHidDevice(hidPathOf(device));
    } else if (action && devnode) {
        if (std::strcmp(action, "add") == 0) {
            attach(device);
        } else if (std::strcmp(action, "remove") == 0) {
            detach(devnode);
        }
    }
}

void EvdevDeviceSource::startReports(std::uint64_t id) {
    auto found = nodes_.find(id);
    if (found == nodes_.end() || !found->second.node || found->second.watch) return;
    // The watch must be set before updateGrab(), which holds a pad only if it is being watched.
    found->second.watch = loop_.watchFd(found->second.node->fd(), [this, id] { readEvents(id); });
    updateGrab(found->second);
    // The state read at open comes first, so that a stick at rest reads as at rest.
    std::weak_ptr<int> session = session_;
    // Posted rather than sent at once, so that the listener is not called from inside its own
    // startReports() call.
    loop_.post([this, session, id] {
        if (session.expired()) return;
        auto node = nodes_.find(id);
        if (node != nodes_.end()) sendState(id, node->second);
    });
}

// Sends the state read at open once per pad, whichever comes first: the task posted by
// startReports() or the first events.
void EvdevDeviceSource::sendState(std::uint64_t id, Node& node) {
    if (node.stateSent || !node.node || !listener_) return;
    // Set before the call, so that a listener that runs the loop or calls back cannot cause a
    // second sending.
    node.stateSent = true;
    listener_->hidInputReport(id, node.encoder->takeReport());
}

void EvdevDeviceSource::release(std::uint64_t id) {
    auto found = nodes_.find(id);
    if (found != nodes_.end()) closeNode(found->second);  // kept, so its removal is known
}

void EvdevDeviceSource::readEvents(std::uint64_t id) {
    auto found = nodes_.find(id);
    if (found == nodes_.end() || !found->second.node || !listener_) return;
    std::weak_ptr<int> session = session_;
    // The token comes first: if the source is gone, the map must not be touched. Ids are not
    // handed out twice, so a match means the same pad.
    auto alive = [&] { return !session.expired() && nodes_.count(id) != 0; };
    // Events may arrive before the posted task has run, and the changes only make sense after the
    // opening state.
    sendState(id, found->second);
    if (!alive()) return;
    Node& node = found->second;
    const EvdevDrain drain =
        drainEvdevEvents(*node.node, *node.encoder, [&](std::span<const std::uint8_t> report) {
            listener_->hidInputReport(id, report);
            // The answer tells the drain whether the pad and the listener are still there after
            // this report.
            return alive() && listener_;
        });
    if (!alive()) return;
    const char* name =
        node.node->info().properties.product ? node.node->info().properties.product->c_str() : "";
    if (drain.resyncs) {
        // A flood of lost events is told now and then, not once per loss.
        const unsigned before = node.resyncs;
        node.resyncs += drain.resyncs;
        // Logs the first loss and then each time the total passes a multiple of 100. With 98
        // before and 5 new ones, 0 differs from 1 and the total of 103 is logged; going from 1 to
        // 2 stays quiet.
        if (before == 0 || before / 100 != node.resyncs / 100)
            logf(LogLevel::Warning,
                 "The game controller \"%s\" at %s lost events (%u times so far); its state was "
                 "read again.",
                 name, node.devnode.c_str(), node.resyncs);
    }
    if (drain.error) {
        logf(LogLevel::Warning,
             "The game controller \"%s\" at %s cannot be read any more (%s); its controls are "
             "released.",
             name, node.devnode.c_str(), std::strerror(drain.error));
        // Last, because it destroys the entry that `node` and `name` refer to. When udev reports
        // the removal later, detach() finds no entry, so the listener is told only once.
        withdraw(id);
    }
}

}  // namespace garvish
