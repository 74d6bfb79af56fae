/*
 * Finds USB devices through libusb, opens them, queues bulk and interrupt transfers and reports
 * hotplug events, with libusb driven from the run loop. The loop watches libusb's file
 * descriptors; a wake-up runs the libusb callbacks, which post the caller's completions and
 * hotplug callbacks back to the loop instead of running them inside libusb. Ownership runs upward:
 * interfaces and transfer records share a handle, and handles, services and registrations share
 * the context, so the context can outlive the bus object. Cancelling does not wait: a cancelled
 * transfer still comes back through its callback, and its handle must stay open until then.
 */
#include "platform/linux/usb_libusb.h"

#include <libusb.h>
#include <poll.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "foundation/log.h"

namespace garvish {

// The libusb context and the run-loop watches on its file descriptors. Device handles keep
// it alive, so libusb_exit runs only after the last handle is closed.
namespace {
// Declared ahead because the context keeps a list of handles while a handle in turn needs the
// complete context.
struct Handle;
}  // namespace

struct LibusbBus::Context : std::enable_shared_from_this<LibusbBus::Context> {
    Context(RunLoop& l, libusb_context* c) : loop(l), ctx(c) {}
    ~Context() {
        // Notifiers go first: libusb_exit drops its descriptors, and would otherwise call unwatch
        // on a context that is being destroyed and for watches already removed below.
        libusb_set_pollfd_notifiers(ctx, nullptr, nullptr, nullptr);
        for (auto& [fd, id] : watches) loop.unwatch(id);
        libusb_exit(ctx);
    }

    void watch(int fd, short events) {
        // Keeps one watch per descriptor. Without this, a second report of the same fd would
        // overwrite the stored id and the older watch could no longer be removed. It also lets
        // create() report a descriptor that the notifier has already added.
        unwatch(fd);
        std::uint32_t mask = 0;
        if (events & POLLIN) mask |= RunLoop::kReadable;
        if (events & POLLOUT) mask |= RunLoop::kWritable;  // usbfs signals reaped URBs so
        // The callback holds a bare this, not a shared pointer, which would keep the context alive
        // for ever; the destructor removes the watches instead.
        watches[fd] = loop.watchFd(
            fd, [this] { handleEvents(); }, mask);
    }
    void unwatch(int fd) {
        // An fd that was never watched, or is already unwatched, is ignored, so watch() can call
        // this unconditionally.
        auto it = watches.find(fd);
        if (it == watches.end()) return;
        loop.unwatch(it->second);
        watches.erase(it);
    }
    void handleEvents() {
        // Closing the last handle may end this context: keep it until we are done.
        auto keep = shared_from_this();
        // A zero timeout makes libusb handle what is ready and return at once, so the loop's
        // thread does not sleep here.
        timeval zero{};
        libusb_handle_events_timeout_completed(ctx, &zero, nullptr);
        closeRetiredHandles();
    }

    // Handles whose last transfer finished after their interfaces went. libusb_close may
    // not run inside libusb's own event handling (it waits for a lock held there), so the
    // transfer callbacks park them here and they are closed once libusb has returned.
    void closeRetiredHandles() {
        // The list is moved to a local, so the handles close when this function returns and not
        // while the member is being changed. A parked handle owns the context that holds the list,
        // a cycle that lasts until this runs; the caller must therefore hold its own reference to
        // the context.
        auto closing = std::move(retired);
        retired.clear();
    }

    RunLoop& loop;
    libusb_context* ctx;
    // Keyed by file descriptor, with the run loop's id needed to remove the watch.
    std::map<int, RunLoop::WatchId> watches;
    std::vector<std::shared_ptr<Handle>> retired;
    // Transfers libusb has accepted and not yet called back for, including those whose interface
    // is gone. The bus destructor waits on this count.
    int pendingTransfers = 0;
};

namespace {

using Context = LibusbBus::Context;

void LIBUSB_CALL onPollfdAdded(int fd, short events, void* user) {
    static_cast<Context*>(user)->watch(fd, events);
}
void LIBUSB_CALL onPollfdRemoved(int fd, void* user) { static_cast<Context*>(user)->unwatch(fd); }

// libusb's error codes stay here: the rest of the program sees errno values.
int errnoOf(int libusbError) {
    // Codes without a case of their own, LIBUSB_ERROR_IO among them, become EIO.
    switch (libusbError) {
        case LIBUSB_ERROR_INVALID_PARAM:
            return EINVAL;
        case LIBUSB_ERROR_ACCESS:
            return EACCES;
        case LIBUSB_ERROR_NO_DEVICE:
            return ENODEV;
        case LIBUSB_ERROR_NOT_FOUND:
            return ENOENT;
        case LIBUSB_ERROR_BUSY:
            return EBUSY;
        case LIBUSB_ERROR_TIMEOUT:
            return ETIMEDOUT;
        case LIBUSB_ERROR_OVERFLOW:
            return EOVERFLOW;
        case LIBUSB_ERROR_PIPE:
            return EPIPE;
        case LIBUSB_ERROR_INTERRUPTED:
            return EINTR;
        case LIBUSB_ERROR_NO_MEM:
            return ENOMEM;
        case LIBUSB_ERROR_NOT_SUPPORTED:
            return EOPNOTSUPP;
        default:
            return EIO;
    }
}

Error libusbError(int code, const char* what) {
    return Error::errorWithDomainCodeDescription(kPosixErrorDomain, errnoOf(code),
                                                 std::string(what) + ": " + libusb_strerror(code));
}

// Success for LIBUSB_SUCCESS, else the error of `what`.
UsbResult checked(int code, const char* what) {
    if (code == LIBUSB_SUCCESS) return success();
    return libusbError(code, what);
}

// Maps a finished transfer's status to the matching libusb error code, so that it gets its errno
// from the same table as a failed call: a stall becomes LIBUSB_ERROR_PIPE and then EPIPE, a
// cancelled transfer ends as EINTR.
UsbResult resultOf(libusb_transfer_status status) {
    switch (status) {
        case LIBUSB_TRANSFER_COMPLETED:
            return success();
        case LIBUSB_TRANSFER_TIMED_OUT:
            return libusbError(LIBUSB_ERROR_TIMEOUT, "transfer");
        case LIBUSB_TRANSFER_CANCELLED:
            return libusbError(LIBUSB_ERROR_INTERRUPTED, "transfer");
        case LIBUSB_TRANSFER_STALL:
            return libusbError(LIBUSB_ERROR_PIPE, "transfer");
        case LIBUSB_TRANSFER_NO_DEVICE:
            return libusbError(LIBUSB_ERROR_NO_DEVICE, "transfer");
        case LIBUSB_TRANSFER_OVERFLOW:
            return libusbError(LIBUSB_ERROR_OVERFLOW, "transfer");
        case LIBUSB_TRANSFER_ERROR:
            break;
    }
    // LIBUSB_TRANSFER_ERROR leaves the switch and lands here, as would a status without a case,
    // and ends as EIO.
    return libusbError(LIBUSB_ERROR_IO, "transfer");
}

// An opened device; closed when the last interface and transfer using it are gone.
struct Handle {
    Handle(std::shared_ptr<Context> c, libusb_device_handle* h)
        : context(std::move(c)), handle(h) {}
    // The body runs before the members are destroyed, so the device handle is closed while the
    // context, and with it libusb, is still up.
    ~Handle() { libusb_close(handle); }
    std::shared_ptr<Context> context;
    libusb_device_handle* handle;
};

// The transfers an interface has in flight; transfers hold it weakly, so a transfer that
// completes after its interface went is dropped.
struct InFlight {
    // Holds a transfer from its submission until its callback, so the pointers in it are still
    // valid to cancel.
    std::set<libusb_transfer*> transfers;
};

// What one transfer needs until it ends. It travels as the transfer's user_data: submit() gives up
// ownership once libusb has accepted the transfer, and onTransferDone takes it back.
struct TransferRecord {
    std::shared_ptr<Handle> handle;
    // Expires when the interface closes or goes, which marks the transfer as unwanted.
    std::weak_ptr<InFlight> owner;
    UsbCompletion completion;
    // The caller's read buffer, null for a write. It is written only just before the completion
    // runs, and only if the interface still has the same owner object.
    std::uint8_t* readInto = nullptr;
    // The buffer libusb works on; it must not be resized or freed while the transfer is in flight.
    std::vector<std::uint8_t> data;
};

// Runs inside libusb's event handling, once for each accepted transfer, cancelled ones included.
// It reads all it needs from the transfer, frees it, then either parks the handle (owner gone) or
// posts the completion.
void LIBUSB_CALL onTransferDone(libusb_transfer* transfer) {
    std::unique_ptr<TransferRecord> record(static_cast<TransferRecord*>(transfer->user_data));
    Context& context = *record->handle->context;
    --context.pendingTransfers;
    UsbResult result = resultOf(transfer->status);
    // Limits the count to the buffer: 20 bytes received into a 64-byte buffer give 20, and a
    // negative length would give 0.
    const auto n = static_cast<std::uint32_t>(
        std::clamp<int>(transfer->actual_length, 0, static_cast<int>(record->data.size())));
    auto owner = record->owner.lock();
    // Must come before the transfer is freed, or a later cancelAll() would cancel a dangling
    // pointer.
    if (owner) owner->transfers.erase(transfer);
    libusb_free_transfer(transfer);
    // The completion is destroyed with the record and does not run.
    if (!owner) {
        // This may be the handle's last user: close it after libusb returns, not here.
        context.retired.push_back(std::move(record->handle));
        return;
    }
    // Deliver on the loop, outside libusb's event handling; the handle is not needed there.
    record->handle.reset();
    // The owner is checked again when the task runs, since the interface may close between this
    // post and then; the caller's buffer is then left untouched and the completion is dropped.
    std::weak_ptr<InFlight> weak = owner;
    std::shared_ptr<TransferRecord> shared(std::move(record));
    context.loop.post([weak, shared, result = std::move(result), n] {
        if (!weak.lock()) return;
        // Bytes are copied whatever the result, so a transfer that failed part way still hands
        // over the n bytes that arrived.
        if (shared->readInto && n > 0) std::memcpy(shared->readInto, shared->data.data(), n);
        shared->completion(result, n);
    });
}

// Holds the active configuration's descriptor for one scope. config is null when it cannot be
// read, for instance while the device is unconfigured, so users test it first.
struct ConfigDescriptor {
    explicit ConfigDescriptor(libusb_device* device) {
        if (libusb_get_active_config_descriptor(device, &config) != LIBUSB_SUCCESS)
            config = nullptr;
    }
    ~ConfigDescriptor() {
        if (config) libusb_free_config_descriptor(config);
    }
    libusb_config_descriptor* config = nullptr;
};

// One interface of an opened device. Pipe numbers start at 1 and follow the order of the endpoints
// in the descriptor of the current alternate setting.
class LibusbInterface final : public UsbInterface {
public:
    LibusbInterface(std::shared_ptr<Handle> handle, std::uint8_t number)
        : handle_(std::move(handle)), number_(number) {
        refreshPipes();
    }
    ~LibusbInterface() override {
        // Transfers are cancelled before the claim on their endpoints is released.
        cancelAll();
        if (claimed_) libusb_release_interface(handle_->handle, number_);
    }

    UsbResult open() override {
        UsbResult claimed =
            checked(libusb_claim_interface(handle_->handle, number_), "cannot claim the interface");
        if (claimed) claimed_ = true;
        return claimed;
    }
    UsbResult close() override {
        // Runs even when the interface was not claimed, so after close() no earlier completion
        // reaches the caller.
        cancelAll();
        if (!claimed_) return success();
        claimed_ = false;
        return checked(libusb_release_interface(handle_->handle, number_),
                       "cannot release the interface");
    }
    UsbResult setAlternateInterface(std::uint8_t alternateSetting) override {
        UsbResult set =
            checked(libusb_set_interface_alt_setting(handle_->handle, number_, alternateSetting),
                    "cannot select the alternate setting");
        // On failure the old setting and its pipes stay in force, matching what the device still
        // uses.
        if (set) {
            alternate_ = alternateSetting;
            refreshPipes();
        }
        return set;
    }
    Result<std::uint8_t> getNumEndpoints() override {
        // Tells a missing descriptor, which is an error, from a setting that has no endpoints,
        // which answers 0.
        if (!described_) return libusbError(LIBUSB_ERROR_NOT_FOUND, "no interface descriptor");
        return static_cast<std::uint8_t>(pipes_.size());
    }
    Result<UsbPipeProperties> getPipeProperties(std::uint8_t pipeRef) override {
        if (pipeRef == 0 || pipeRef > pipes_.size())
            return libusbError(LIBUSB_ERROR_NOT_FOUND, "no such pipe");
        return pipes_[pipeRef - 1];
    }
    UsbResult readPipeAsync(std::uint8_t pipeRef, std::uint8_t* buffer, std::uint32_t length,
                            UsbCompletion completion) override {
        return submit(pipeRef, kUsbIn, nullptr, buffer, length, std::move(completion));
    }
    UsbResult writePipeAsync(std::uint8_t pipeRef, const std::uint8_t* bytes, std::uint32_t length,
                             UsbCompletion completion) override {
        return submit(pipeRef, kUsbOut, bytes, nullptr, length, std::move(completion));
    }

private:
    // Rebuilds the pipe list from the descriptor entry that matches both number_ and alternate_.
    // If there is none, or no descriptor can be read, the list stays empty and pipe lookups fail
    // as not found.
    void refreshPipes() {
        pipes_.clear();
        described_ = false;
        ConfigDescriptor descriptor(libusb_get_device(handle_->handle));
        if (!descriptor.config) return;
        for (int i = 0; i < descriptor.config->bNumInterfaces; ++i) {
            const libusb_interface& interface = descriptor.config->interface[i];
            for (int a = 0; a < interface.num_altsetting; ++a) {
                const libusb_interface_descriptor& alt = interface.altsetting[a];
                if (alt.bInterfaceNumber != number_ || alt.bAlternateSetting != alternate_)
                    continue;
                described_ = true;
                for (int e = 0; e < alt.bNumEndpoints; ++e) {
                    const libusb_endpoint_descriptor& ep = alt.endpoint[e];
                    // An endpoint address packs direction and number: 0x81 has the top bit set, so
                    // it is stored as kUsbIn and number 1. The low two bits of bmAttributes are
                    // the transfer type.
                    pipes_.push_back(
                        {static_cast<std::uint8_t>((ep.bEndpointAddress & 0x80) ? kUsbIn : kUsbOut),
                         static_cast<std::uint8_t>(ep.bEndpointAddress & 0x0F),
                         static_cast<std::uint8_t>(ep.bmAttributes & 0x03), ep.wMaxPacketSize,
                         ep.bInterval});
                }
            }
        }
    }

    // Shared by reads and writes: a read passes readInto and no bytes, a write the reverse. An
    // error returned here means the completion will not run; after success the result comes
    // through the completion, unless the interface closes first.
    UsbResult submit(std::uint8_t pipeRef, std::uint8_t direction, const std::uint8_t* bytes,
                     std::uint8_t* readInto, std::uint32_t length, UsbCompletion completion) {
        if (pipeRef == 0 || pipeRef > pipes_.size())
            return libusbError(LIBUSB_ERROR_NOT_FOUND, "no such pipe");
        const UsbPipeProperties& pipe = pipes_[pipeRef - 1];
        if (pipe.direction != direction)
            return libusbError(LIBUSB_ERROR_INVALID_PARAM, "the pipe goes the other way");
        if (pipe.transferType != kUsbInterrupt && pipe.transferType != kUsbBulk) {
            return libusbError(LIBUSB_ERROR_NOT_SUPPORTED, "only bulk and interrupt pipes");
        }
        // libusb takes the length as a signed int, so a larger value would turn negative in the
        // casts below.
        if (length > 0x7FFFFFFF) return libusbError(LIBUSB_ERROR_INVALID_PARAM, "too long");
        libusb_transfer* transfer = libusb_alloc_transfer(0);
        if (!transfer) return libusbError(LIBUSB_ERROR_NO_MEM, "cannot allocate a transfer");
        auto record = std::make_unique<TransferRecord>();
        record->handle = handle_;
        record->owner = inFlight_;
        record->completion = std::move(completion);
        record->readInto = readInto;
        // The transfer has its own buffer: the caller's may be gone (a write) or reused
        // before a cancelled read has finished.
        record->data.assign(length, 0);
        if (bytes && length > 0) std::memcpy(record->data.data(), bytes, length);
        // Puts the address back together from its parts: number 1 on an IN pipe gives 0x81, on an
        // OUT pipe 0x01.
        const unsigned char endpoint =
            static_cast<unsigned char>(pipe.number | (direction == kUsbIn ? 0x80 : 0x00));
        if (pipe.transferType == kUsbInterrupt) {
            // The last argument, a timeout of 0, means no time limit: a read waits until data
            // comes, the device goes or it is cancelled.
            libusb_fill_interrupt_transfer(transfer, handle_->handle, endpoint, record->data.data(),
                                           static_cast<int>(length), onTransferDone, record.get(),
                                           0);
        } else {
            libusb_fill_bulk_transfer(transfer, handle_->handle, endpoint, record->data.data(),
                                      static_cast<int>(length), onTransferDone, record.get(), 0);
        }
        UsbResult submitted = checked(libusb_submit_transfer(transfer), "cannot queue a transfer");
        if (!submitted) {
            // No callback follows a failed submission, so the transfer is freed here and the
            // record is freed by its unique_ptr.
            libusb_free_transfer(transfer);
            return submitted;
        }
        // From here the callback owns the record. Releasing it before the submission succeeded
        // would leak it on failure.
        record.release();
        ++handle_->context->pendingTransfers;
        inFlight_->transfers.insert(transfer);
        return success();
    }

    void cancelAll() {
        // The callbacks come later, from the loop's event handling, and find no owner.
        auto transfers = std::move(inFlight_->transfers);
        // Replacing the object expires the weak owners, both of transfers still in flight and of
        // completions already posted to the loop. Transfers queued after this belong to the new
        // object.
        inFlight_ = std::make_shared<InFlight>();
        for (libusb_transfer* t : transfers) libusb_cancel_transfer(t);
    }

    std::shared_ptr<Handle> handle_;
    std::uint8_t number_;
    std::uint8_t alternate_ = 0;
    bool claimed_ = false;
    bool described_ = false;
    std::vector<UsbPipeProperties> pipes_;
    std::shared_ptr<InFlight> inFlight_ = std::make_shared<InFlight>();
};

class LibusbDeviceInterface final : public UsbDeviceInterface {
public:
    explicit LibusbDeviceInterface(std::shared_ptr<Handle> handle) : handle_(std::move(handle)) {}

    // The handle is opened when this object is made; opening again has nothing to do.
    UsbResult open() override { return success(); }
    // Nothing to close here: the handle is shared with the interfaces and transfers and closes
    // with its last user.
    UsbResult close() override { return success(); }

    UsbResult setConfiguration(std::uint8_t configuration) override {
        // -1 equals no configuration number, so a failed query cannot pass for a match and goes on
        // to set the configuration.
        int current = -1;
        // Setting the configuration the device already has would reset it and fail while
        // a kernel driver holds an interface; the controller has only one anyway.
        if (libusb_get_configuration(handle_->handle, &current) == LIBUSB_SUCCESS &&
            current == configuration) {
            return success();
        }
        return checked(libusb_set_configuration(handle_->handle, configuration),
                       "cannot set the configuration");
    }

    Result<std::vector<std::unique_ptr<UsbInterface>>> createInterfaces() override {
        ConfigDescriptor descriptor(libusb_get_device(handle_->handle));
        if (!descriptor.config)
            return libusbError(LIBUSB_ERROR_IO, "cannot read the configuration descriptor");
        std::vector<std::unique_ptr<UsbInterface>> interfaces;
        for (int i = 0; i < descriptor.config->bNumInterfaces; ++i) {
            const libusb_interface& interface = descriptor.config->interface[i];
            // The interface number is read from the first alternate setting, so an entry without
            // any is skipped.
            if (interface.num_altsetting < 1) continue;
            interfaces.push_back(std::make_unique<LibusbInterface>(
                handle_, interface.altsetting[0].bInterfaceNumber));
        }
        return interfaces;
    }

private:
    std::shared_ptr<Handle> handle_;
};

class LibusbService final : public UsbService {
public:
    // Takes a reference of its own, so the device outlives the list it was found in.
    LibusbService(std::shared_ptr<Context> context, libusb_device* device)
        : context_(std::move(context)), device_(libusb_ref_device(device)) {}
    // The device is released in the body, before context_ is, so libusb_exit cannot come first.
    ~LibusbService() override { libusb_unref_device(device_); }

    Result<std::unique_ptr<UsbDeviceInterface>> createDeviceInterface() override {
        libusb_device_handle* handle = nullptr;
        const int r = libusb_open(device_, &handle);
        if (r != LIBUSB_SUCCESS) return libusbError(r, "cannot open the device");
        // Claiming an interface takes it from the kernel driver (xpad) and gives it back
        // on release.
        libusb_set_auto_detach_kernel_driver(handle, 1);
        return std::unique_ptr<UsbDeviceInterface>(
            std::make_unique<LibusbDeviceInterface>(std::make_shared<Handle>(context_, handle)));
    }

private:
    std::shared_ptr<Context> context_;
    libusb_device* device_;
};

// One hotplug subscription, ended by destroying it. libusb keeps a bare pointer to this object as
// user data, so it must stay at one address while registered.
class HotplugRegistration final : public UsbNotification {
public:
    HotplugRegistration(std::shared_ptr<Context> context, UsbBus::Callback callback)
        : context_(std::move(context)),
          callback_(std::make_shared<UsbBus::Callback>(std::move(callback))) {}
    ~HotplugRegistration() override {
        if (registered_) libusb_hotplug_deregister_callback(context_->ctx, handle_);
    }

    bool registerFor(int event, std::uint16_t vendorId, std::uint16_t productId) {
        // No flags are passed, so devices already plugged in are not reported;
        // firstMatchingService finds those.
        const int r = libusb_hotplug_register_callback(
            context_->ctx, static_cast<libusb_hotplug_event>(event),
            static_cast<libusb_hotplug_flag>(0), vendorId, productId, LIBUSB_HOTPLUG_MATCH_ANY,
            &HotplugRegistration::onEvent, this, &handle_);
        // Remembered so that the destructor does not deregister a handle libusb never gave out.
        registered_ = r == LIBUSB_SUCCESS;
        return registered_;
    }

private:
    static int LIBUSB_CALL onEvent(libusb_context*, libusb_device*, libusb_hotplug_event,
                                   void* user) {
        auto* self = static_cast<HotplugRegistration*>(user);
        std::weak_ptr<UsbBus::Callback> callback = self->callback_;
        // Posted because libusb allows very little inside a hotplug callback, opening a device not
        // included. The weak pointer drops the event if the registration is gone by the time the
        // task runs.
        self->context_->loop.post([callback] {
            // The locked pointer keeps the function alive while it runs, even if it destroys its
            // own registration.
            if (auto cb = callback.lock()) (*cb)();
        });
        return 0;  // stay registered
    }

    std::shared_ptr<Context> context_;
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
    // Set before the current descriptors are read, so one added in between is not missed.
    libusb_set_pollfd_notifiers(ctx, onPollfdAdded, onPollfdRemoved, context.get());
    if (const libusb_pollfd** fds = libusb_get_pollfds(ctx)) {
        // The list ends with a null pointer. These descriptors existed before the notifiers were
        // set, so they are watched by hand.
        for (const libusb_pollfd** p = fds; *p; ++p) context->watch((*p)->fd, (*p)->events);
        libusb_free_pollfds(fds);
    }
    if (!libusb_pollfds_handle_timeouts(ctx)) {
        // Only transfers with timeouts would need libusb's own timer; this bus queues none.
        logWarning("libusb cannot report its timeouts through file descriptors");
    }
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<LibusbBus>(new LibusbBus(std::move(context)));
}

LibusbBus::~LibusbBus() {
    // Let cancelled transfers finish before the context can go: libusb must not free a
    // device handle with transfers in flight.
    for (int tries = 0; context_->pendingTransfers > 0 && tries < 100; ++tries) {
        // Each call waits up to 10 ms and there are at most 100, so this blocks for about a second
        // at worst. A transfer still pending after that keeps the context alive through its
        // record's handle.
        timeval wait{0, 10000};
        libusb_handle_events_timeout_completed(context_->ctx, &wait, nullptr);
    }
    context_->closeRetiredHandles();
}

std::unique_ptr<UsbService> LibusbBus::firstMatchingService(std::uint16_t vendorId,
                                                            std::uint16_t productId) {
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(context_->ctx, &list);
    // A failed listing and a list without a match both give null.
    if (count < 0) return nullptr;
    std::unique_ptr<UsbService> found;
    for (ssize_t i = 0; i < count && !found; ++i) {
        libusb_device_descriptor descriptor;
        // A device whose descriptor cannot be read is passed over, so it does not stop the search.
        if (libusb_get_device_descriptor(list[i], &descriptor) != LIBUSB_SUCCESS) continue;
        if (descriptor.idVendor == vendorId && descriptor.idProduct == productId) {
            found = std::make_unique<LibusbService>(context_, list[i]);
        }
    }
    // The 1 also drops the list's reference to each device; the one found survives because
    // LibusbService took its own.
    libusb_free_device_list(list, 1);
    return found;
}

std::unique_ptr<UsbNotification> LibusbBus::addHotplug(int event, std::uint16_t vendorId,
                                                       std::uint16_t productId, Callback callback) {
    if (!libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) {
        logWarning(
            "USB hotplug is not supported here: plug the controller in before garvish "
            "starts");
        return nullptr;
    }
    // Allocated before it registers, since its address is what libusb stores.
    auto registration = std::make_unique<HotplugRegistration>(context_, std::move(callback));
    // If libusb refuses, the registration is destroyed here and the caller gets null, as when
    // hotplug is unsupported.
    if (!registration->registerFor(event, vendorId, productId)) return nullptr;
    return registration;
}

std::unique_ptr<UsbNotification> LibusbBus::addArrivalNotification(std::uint16_t vendorId,
                                                                   std::uint16_t productId,
                                                                   Callback callback) {
    return addHotplug(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED, vendorId, productId,
                      std::move(callback));
}

std::unique_ptr<UsbNotification> LibusbBus::addRemovalNotification(std::uint16_t vendorId,
                                                                   std::uint16_t productId,
                                                                   Callback callback) {
    return addHotplug(LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT, vendorId, productId, std::move(callback));
}

}  // namespace garvish
