/*
 * Finds USB devices through libusb, reports their arrival and departure, and opens them by their
 * usbfs nodes. LibusbBus::create starts libusb and ties its file descriptors to the run loop; when
 * one is ready, handleEvents lets libusb work, which may call HotplugRegistration::onEvent, and
 * that posts the user's callback to the loop. Devices are picked by matching what identityOf reads
 * from their descriptors. Services, descriptor sources and registrations share the Context, so
 * libusb is shut down after the last of them is gone.
 */
#include "platform/linux/usb/usb_libusb.h"

#include <libusb.h>
#include <poll.h>
#include <sys/time.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <map>
#include <optional>
#include <vector>

#include "foundation/log.h"
#include "platform/linux/usb/usbfs_device.h"

namespace garvish {

// The libusb context and the run-loop watches on its file descriptors (hotplug and its own
// wake-ups). Found devices keep it alive, so libusb_exit runs only after the last is gone.
struct LibusbBus::Context : std::enable_shared_from_this<LibusbBus::Context> {
    Context(RunLoop& l, libusb_context* c) : loop(l), ctx(c) {}
    // The order counts. Clearing the notifiers first keeps libusb_exit, which gives up its
    // descriptors, from calling back into an object being destroyed; the watches go next so that
    // the loop does not poll closed descriptors.
    ~Context() {
        libusb_set_pollfd_notifiers(ctx, nullptr, nullptr, nullptr);
        for (auto& [fd, id] : watches) loop.unwatch(id);
        libusb_exit(ctx);
    }

    // Replaces an earlier watch on the same descriptor, so the map holds at most one id for each
    // even if libusb announces a descriptor twice.
    void watch(int fd, short events) {
        unwatch(fd);
        std::uint32_t mask = 0;
        if (events & POLLIN) mask |= RunLoop::kReadable;
        if (events & POLLOUT) mask |= RunLoop::kWritable;
        watches[fd] = loop.watchFd(
            fd, [this] { handleEvents(); }, mask);
    }
    void unwatch(int fd) {
        auto it = watches.find(fd);
        if (it == watches.end()) return;
        loop.unwatch(it->second);
        watches.erase(it);
    }
    void handleEvents() {
        auto keep = shared_from_this();  // a hotplug callback may drop the last user
        // A zero timeout handles what is ready and returns, so the run loop is not held up
        // waiting.
        timeval zero{};
        libusb_handle_events_timeout_completed(ctx, &zero, nullptr);
    }

    RunLoop& loop;
    libusb_context* ctx;
    std::map<int, RunLoop::WatchId> watches;
};

namespace {

using Context = LibusbBus::Context;

// The plain pointer stays valid for these two callbacks because the Context's destructor withdraws
// them before anything else.
void LIBUSB_CALL onPollfdAdded(int fd, short events, void* user) {
    static_cast<Context*>(user)->watch(fd, events);
}
void LIBUSB_CALL onPollfdRemoved(int fd, void* user) { static_cast<Context*>(user)->unwatch(fd); }

// libusb's error codes stay here: the rest of the program sees errno values.
int errnoOf(int libusbError) {
    switch (libusbError) {
        case LIBUSB_ERROR_ACCESS:
            return EACCES;
        case LIBUSB_ERROR_NO_MEM:
            return ENOMEM;
        case LIBUSB_ERROR_NOT_SUPPORTED:
            return EOPNOTSUPP;
        // Codes without a case of their own become EIO; the text that libusbError adds still tells
        // them apart.
        default:
            return EIO;
    }
}

Error libusbError(int code, const char* what) {
    return Error::errorWithDomainCodeDescription(kPosixErrorDomain, errnoOf(code),
                                                 std::string(what) + ": " + libusb_strerror(code));
}

// Owns the active configuration's descriptor while in scope. config is null when the device is
// unconfigured or the read fails, so users check it first; copying is barred because two owners
// would free it twice.
struct ConfigDescriptor {
    explicit ConfigDescriptor(libusb_device* device) {
        if (libusb_get_active_config_descriptor(device, &config) != LIBUSB_SUCCESS)
            config = nullptr;
    }
    ~ConfigDescriptor() {
        if (config) libusb_free_config_descriptor(config);
    }
    ConfigDescriptor(const ConfigDescriptor&) = delete;
    ConfigDescriptor& operator=(const ConfigDescriptor&) = delete;
    libusb_config_descriptor* config = nullptr;
};

// The device's descriptors as libusb reads them (from sysfs, without opening the device),
// asked afresh each time so that a new configuration or alternate setting shows.
class LibusbDescriptors final : public UsbDescriptorSource {
public:
    LibusbDescriptors(std::shared_ptr<Context> context, libusb_device* device)
        : context_(std::move(context)), device_(libusb_ref_device(device)) {}
    // The body runs before the members are destroyed, so the device is released while context_
    // still holds libusb open.
    ~LibusbDescriptors() override { libusb_unref_device(device_); }
    LibusbDescriptors(const LibusbDescriptors&) = delete;
    LibusbDescriptors& operator=(const LibusbDescriptors&) = delete;

    std::optional<std::uint8_t> activeConfiguration() override {
        ConfigDescriptor descriptor(device_);
        if (!descriptor.config) return std::nullopt;
        return descriptor.config->bConfigurationValue;
    }

    std::vector<std::uint8_t> interfaceNumbers() override {
        ConfigDescriptor descriptor(device_);
        std::vector<std::uint8_t> numbers;
        if (!descriptor.config) return numbers;
        for (int i = 0; i < descriptor.config->bNumInterfaces; ++i) {
            const libusb_interface& interface = descriptor.config->interface[i];
            if (interface.num_altsetting < 1) continue;
            numbers.push_back(interface.altsetting[0].bInterfaceNumber);
        }
        return numbers;
    }

    // Searches by the numbers in the descriptors, not by array position. An alternate setting
    // without endpoints gives an empty list, while nullopt means that it was not found or that no
    // active configuration could be read.
    std::optional<std::vector<UsbPipeProperties>> pipes(std::uint8_t number,
                                                        std::uint8_t alternate) override {
        ConfigDescriptor descriptor(device_);
        if (!descriptor.config) return std::nullopt;
        for (int i = 0; i < descriptor.config->bNumInterfaces; ++i) {
            const libusb_interface& interface = descriptor.config->interface[i];
            for (int a = 0; a < interface.num_altsetting; ++a) {
                const libusb_interface_descriptor& alt = interface.altsetting[a];
                if (alt.bInterfaceNumber != number || alt.bAlternateSetting != alternate) continue;
                std::vector<UsbPipeProperties> found;
                for (int e = 0; e < alt.bNumEndpoints; ++e) {
                    const libusb_endpoint_descriptor& ep = alt.endpoint[e];
                    // Bit 7 of the address is the direction and the low four bits the endpoint
                    // number; the low two attribute bits are the transfer type. Address 0x84 with
                    // attributes 0x03 becomes an IN pipe, number 4, of interrupt type.
                    found.push_back(
                        {static_cast<std::uint8_t>((ep.bEndpointAddress & 0x80) ? kUsbIn : kUsbOut),
                         static_cast<std::uint8_t>(ep.bEndpointAddress & 0x0F),
                         static_cast<std::uint8_t>(ep.bmAttributes & 0x03), ep.wMaxPacketSize,
                         ep.bInterval});
                }
                return found;
            }
        }
        return std::nullopt;
    }

private:
    std::shared_ptr<Context> context_;  // libusb_device lives no longer than its context
    libusb_device* device_;
};

// The bus number and port path, as the kernel names the device in sysfs ("1-2.3"); the
// bus and address instead when the port path cannot be read.
std::string locationOf(libusb_device* device) {
    std::string location = std::to_string(libusb_get_bus_number(device));
    // USB allows at most seven ports in a path, so eight entries are enough. Bus 1 with ports 2
    // and 3 gives "1-2.3"; bus 1 with no path and address 5 gives "1@5".
    std::uint8_t ports[8];
    const int depth = libusb_get_port_numbers(device, ports, sizeof ports);
    if (depth <= 0) return location + "@" + std::to_string(libusb_get_device_address(device));
    for (int i = 0; i < depth; ++i) location += (i == 0 ? "-" : ".") + std::to_string(ports[i]);
    return location;
}

// What the device's descriptors tell; libusb keeps them, so this works for a device that
// just left too. A device whose descriptors cannot be read has an identity of zeros.
UsbDeviceIdentity identityOf(libusb_device* device) {
    UsbDeviceIdentity identity;
    libusb_device_descriptor descriptor;
    if (libusb_get_device_descriptor(device, &descriptor) != LIBUSB_SUCCESS) return identity;
    identity.vendorId = descriptor.idVendor;
    identity.productId = descriptor.idProduct;
    identity.bcdDevice = descriptor.bcdDevice;
    identity.location = locationOf(device);
    // The first configuration is read by index, so this does not depend on the device being
    // configured. The class fields come from the first interface's first alternate setting and
    // keep their defaults when it is missing.
    libusb_config_descriptor* config = nullptr;
    if (descriptor.bNumConfigurations > 0 &&
        libusb_get_config_descriptor(device, 0, &config) == LIBUSB_SUCCESS) {
        if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0) {
            const libusb_interface_descriptor& first = config->interface[0].altsetting[0];
            identity.interfaceClass = first.bInterfaceClass;
            identity.interfaceSubClass = first.bInterfaceSubClass;
            identity.interfaceProtocol = first.bInterfaceProtocol;
        }
        libusb_free_config_descriptor(config);
    }
    return identity;
}

// One found device. Its own reference keeps device_ valid after firstMatchingService frees the
// list it came from.
class LibusbService final : public UsbService {
public:
    LibusbService(std::shared_ptr<Context> context, libusb_device* device)
        : context_(std::move(context)), device_(libusb_ref_device(device)) {}
    ~LibusbService() override { libusb_unref_device(device_); }
    LibusbService(const LibusbService&) = delete;
    LibusbService& operator=(const LibusbService&) = delete;

    UsbDeviceIdentity identity() const override { return identityOf(device_); }

    // The device's usbfs node, opened by this process: its transfers go to usbfs directly,
    // so a report's wake-up leads straight to its completion with no event handling of
    // libusb's in between.
    Result<std::unique_ptr<UsbDeviceInterface>> createDeviceInterface() override {
        char path[40];
        // The numbers are padded to three digits as in the kernel's node names: bus 1, address 5
        // gives /dev/bus/usb/001/005. Both fit a byte, so the path stays well within the buffer.
        std::snprintf(path, sizeof path, "/dev/bus/usb/%03u/%03u",
                      static_cast<unsigned>(libusb_get_bus_number(device_)),
                      static_cast<unsigned>(libusb_get_device_address(device_)));
        auto port = openUsbfsPort(path);
        if (!port) return port.error();
        return makeUsbfsDevice(context_->loop, std::move(*port),
                               std::make_shared<LibusbDescriptors>(context_, device_));
    }

private:
    std::shared_ptr<Context> context_;
    libusb_device* device_;
};

// A hotplug registration that lasts as long as the object. libusb holds a plain pointer to it, so
// it must stay at one address, as it does in the unique_ptr made by addHotplug.
class HotplugRegistration final : public UsbNotification {
public:
    HotplugRegistration(std::shared_ptr<Context> context, UsbDeviceMatch match,
                        UsbBus::Callback callback)
        : context_(std::move(context)),
          match_(std::move(match)),
          callback_(std::make_shared<UsbBus::Callback>(std::move(callback))) {}
    ~HotplugRegistration() override {
        if (registered_) libusb_hotplug_deregister_callback(context_->ctx, handle_);
    }

    // Every device is reported; the match picks from them by what they tell.
    bool registerFor(int event) {
        // With no flags set, libusb does not report devices already present; those are found with
        // firstMatchingService.
        const int r = libusb_hotplug_register_callback(
            context_->ctx, static_cast<libusb_hotplug_event>(event),
            static_cast<libusb_hotplug_flag>(0), LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
            LIBUSB_HOTPLUG_MATCH_ANY, &HotplugRegistration::onEvent, this, &handle_);
        registered_ = r == LIBUSB_SUCCESS;
        return registered_;
    }

private:
    // Runs inside libusb's event handling, where few libusb calls are allowed, so the callback is
    // posted to the loop instead of called. The weak pointer drops a posted call whose
    // registration is gone by then; the lock keeps the callback alive if it destroys its own
    // registration while running.
    static int LIBUSB_CALL onEvent(libusb_context*, libusb_device* device, libusb_hotplug_event,
                                   void* user) {
        auto* self = static_cast<HotplugRegistration*>(user);
        if (!self->match_.accepts(identityOf(device))) return 0;
        std::weak_ptr<UsbBus::Callback> callback = self->callback_;
        self->context_->loop.post([callback] {
            if (auto cb = callback.lock()) (*cb)();
        });
        return 0;  // stay registered
    }

    std::shared_ptr<Context> context_;
    UsbDeviceMatch match_;
    std::shared_ptr<UsbBus::Callback> callback_;
    libusb_hotplug_callback_handle handle_ = 0;
    bool registered_ = false;
};

}  // namespace

LibusbBus::LibusbBus(std::shared_ptr<Context> context) : context_(std::move(context)) {}

Result<std::unique_ptr<LibusbBus>> LibusbBus::create(RunLoop& loop) {
    libusb_context* ctx = nullptr;
    const int r = libusb_init(&ctx);
    if (r != LIBUSB_SUCCESS) return libusbError(r, "cannot start libusb");
    auto context = std::make_shared<Context>(loop, ctx);
    // The notifiers tell of later changes, not of descriptors opened by libusb_init, so those are
    // fetched and watched here.
    libusb_set_pollfd_notifiers(ctx, onPollfdAdded, onPollfdRemoved, context.get());
    if (const libusb_pollfd** fds = libusb_get_pollfds(ctx)) {
        for (const libusb_pollfd** p = fds; *p; ++p) context->watch((*p)->fd, (*p)->events);
        libusb_free_pollfds(fds);
    }
    if (!libusb_pollfds_handle_timeouts(ctx)) {
        // Only transfers with timeouts would need libusb's own timer; this bus queues none.
        logWarning("libusb cannot report its timeouts through file descriptors");
    }
    return std::unique_ptr<LibusbBus>(new LibusbBus(std::move(context)));
}

LibusbBus::~LibusbBus() = default;

// Takes the first match in libusb's order. A null result means either no match or a list that
// could not be read.
std::unique_ptr<UsbService> LibusbBus::firstMatchingService(const UsbDeviceMatch& match) {
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(context_->ctx, &list);
    if (count < 0) return nullptr;
    std::unique_ptr<UsbService> found;
    for (ssize_t i = 0; i < count && !found; ++i) {
        if (match.accepts(identityOf(list[i])))
            found = std::make_unique<LibusbService>(context_, list[i]);
    }
    // The 1 drops the list's reference on each device; the one found lives on through the
    // reference LibusbService took.
    libusb_free_device_list(list, 1);
    return found;
}

std::unique_ptr<UsbNotification> LibusbBus::addHotplug(int event, UsbDeviceMatch match,
                                                       Callback callback) {
    if (!libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) {
        logWarning(
            "USB hotplug is not supported here: plug the controller in before garvish "
            "starts");
        return nullptr;
    }
    auto registration =
        std::make_unique<HotplugRegistration>(context_, std::move(match), std::move(callback));
    // On failure the registration is destroyed with registered_ false, so it does not deregister a
    // handle it never got. Callers see null, as when hotplug is not supported.
    if (!registration->registerFor(event)) return nullptr;
    return registration;
}

std::unique_ptr<UsbNotification> LibusbBus::addArrivalNotification(UsbDeviceMatch match,
                                                                   Callback callback) {
    return addHotplug(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED, std::move(match), std::move(callback));
}

std::unique_ptr<UsbNotification> LibusbBus::addRemovalNotification(UsbDeviceMatch match,
                                                                   Callback callback) {
    return addHotplug(LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT, std::move(match), std::move(callback));
}

}  // namespace garvish
