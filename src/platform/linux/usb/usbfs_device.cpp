#include "platform/linux/usb/usbfs_device.h"

#include <fcntl.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "foundation/error.h"
#include "foundation/log.h"

namespace garvish {

namespace {

class UsbfsFile final : public UsbfsPort {
public:
    explicit UsbfsFile(int fd) : fd_(fd) {}
    ~UsbfsFile() override { ::close(fd_); }
    UsbfsFile(const UsbfsFile&) = delete;
    UsbfsFile& operator=(const UsbfsFile&) = delete;

    int fd() const override { return fd_; }
    int control(unsigned long request, void* argument) override {
        const int r = ::ioctl(fd_, request, argument);
        return r < 0 ? -errno : r;
    }

private:
    int fd_;
};

// A URB's status (a negative errno or 0) as the rest of the program sees a transfer end.
UsbResult resultOfStatus(int status) {
    switch (-status) {
        case 0:
            return success();
        case ENOENT:
        case ECONNRESET:
            return posixError(EINTR, "transfer cancelled");
        case ESHUTDOWN:
        case ENODEV:
            return posixError(ENODEV, "transfer");
        case EPIPE:
            return posixError(EPIPE, "transfer");
        case EOVERFLOW:
            return posixError(EOVERFLOW, "transfer");
        default:
            return posixError(EIO, "transfer");
    }
}

// One URB and its own buffer, kept from one submission to the next so that a report costs
// no allocation. The kernel writes into both while it is in flight, so it lives until it is
// reaped or the node is closed.
struct Transfer {
    std::vector<std::uint8_t> data;
    UsbCompletion completion;
    std::uint8_t* readInto = nullptr;
    const void* owner = nullptr;
    bool dropped = false;  // its interface closed: reaped without running the completion
    usbdevfs_urb urb{};    // last: it ends in a (here unused) flexible array
};

// The opened node, shared by the device and its interfaces and closed when the last of
// them goes; closing it makes the kernel discard whatever is still in flight.
class Node final : public std::enable_shared_from_this<Node> {
public:
    Node(RunLoop& loop, std::unique_ptr<UsbfsPort> port,
         std::shared_ptr<UsbDescriptorSource> descriptors)
        : loop_(loop), port_(std::move(port)), descriptors_(std::move(descriptors)) {}
    ~Node() { stopWatching(); }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    void startWatching() {
        std::weak_ptr<Node> weak = weak_from_this();
        watch_ = loop_.watchFd(
            port_->fd(),
            [weak] {
                // Held through the completion, which may close the node's last user.
                if (auto node = weak.lock()) node->reapOne();
            },
            RunLoop::kWritable);
        watching_ = true;
    }

    int control(unsigned long request, void* argument) { return port_->control(request, argument); }
    UsbDescriptorSource& descriptors() { return *descriptors_; }

    UsbResult submit(const void* owner, unsigned char type, unsigned char endpoint,
                     const std::uint8_t* bytes, std::uint8_t* readInto, std::uint32_t length,
                     UsbCompletion completion) {
        if (length > static_cast<std::uint32_t>(INT_MAX))
            return posixError(EINVAL, "cannot queue a transfer that long");
        std::unique_ptr<Transfer> transfer;
        if (spare_.empty()) {
            transfer = std::make_unique<Transfer>();
        } else {
            transfer = std::move(spare_.back());
            spare_.pop_back();
        }
        // The transfer has a buffer of its own: a write's caller may free its bytes at once,
        // and a read's may reuse its buffer before a cancelled read has been reaped.
        transfer->data.assign(length, 0);
        if (bytes && length > 0) std::memcpy(transfer->data.data(), bytes, length);
        transfer->urb = usbdevfs_urb{};
        transfer->urb.type = type;
        transfer->urb.endpoint = endpoint;
        transfer->urb.buffer = transfer->data.data();
        transfer->urb.buffer_length = static_cast<int>(length);
        transfer->urb.usercontext = transfer.get();
        const int r = port_->control(USBDEVFS_SUBMITURB, &transfer->urb);
        if (r < 0) {
            spare_.push_back(std::move(transfer));
            return posixError(-r, "cannot queue a transfer");
        }
        transfer->completion = std::move(completion);
        transfer->readInto = readInto;
        transfer->owner = owner;
        transfer->dropped = false;
        inFlight_.push_back(std::move(transfer));
        return success();
    }

    // Cancels the transfers `owner` queued; they are reaped later without a completion.
    void drop(const void* owner) {
        for (auto& transfer : inFlight_) {
            if (transfer->owner != owner || transfer->dropped) continue;
            transfer->dropped = true;
            transfer->completion = nullptr;
            port_->control(USBDEVFS_DISCARDURB, &transfer->urb);
        }
    }

private:
    // One reap per wake-up: the node stays writable while more completions wait, so the
    // loop comes back for them.
    void reapOne() {
        usbdevfs_urb* urb = nullptr;
        const int r = port_->control(USBDEVFS_REAPURBNDELAY, &urb);
        if (r < 0) {
            if (r == -EAGAIN) return;
            if (r == -ENODEV) {
                deviceGone();
            } else {
                logWarning("usbfs: cannot reap a transfer: " + std::string(std::strerror(-r)));
            }
            return;
        }
        auto it = std::find_if(inFlight_.begin(), inFlight_.end(),
                               [urb](const auto& t) { return &t->urb == urb; });
        if (it == inFlight_.end()) return;  // not ours: nothing to hand on
        std::unique_ptr<Transfer> transfer = std::move(*it);
        inFlight_.erase(it);
        if (transfer->dropped) {
            spare_.push_back(std::move(transfer));
            return;
        }
        const auto moved = static_cast<std::uint32_t>(std::clamp<int>(
            transfer->urb.actual_length, 0, static_cast<int>(transfer->data.size())));
        if (transfer->readInto && moved > 0)
            std::memcpy(transfer->readInto, transfer->data.data(), moved);
        UsbCompletion completion = std::move(transfer->completion);
        transfer->completion = nullptr;
        const UsbResult result = resultOfStatus(transfer->urb.status);
        spare_.push_back(std::move(transfer));
        completion(result, moved);
    }

    // The device went: usbfs has handed back every completed transfer and has no more. The
    // node stays signalled from now on, so the loop stops watching it.
    void deviceGone() {
        stopWatching();
        std::vector<UsbCompletion> failed;
        for (auto& transfer : inFlight_) {
            if (transfer->dropped) continue;
            transfer->dropped = true;
            failed.push_back(std::move(transfer->completion));
            transfer->completion = nullptr;
        }
        for (auto& completion : failed) completion(posixError(ENODEV, "transfer"), 0);
    }

    void stopWatching() {
        if (!watching_) return;
        watching_ = false;
        loop_.unwatch(watch_);
    }

    RunLoop& loop_;
    std::unique_ptr<UsbfsPort> port_;
    std::shared_ptr<UsbDescriptorSource> descriptors_;
    RunLoop::WatchId watch_{};
    bool watching_ = false;
    std::vector<std::unique_ptr<Transfer>> inFlight_;
    std::vector<std::unique_ptr<Transfer>> spare_;
};

class UsbfsInterface final : public UsbInterface {
public:
    UsbfsInterface(std::shared_ptr<Node> node, std::uint8_t number)
        : node_(std::move(node)), number_(number) {
        refreshPipes();
    }
    ~UsbfsInterface() override { close(); }

    UsbResult open() override {
        if (claimed_) return success();
        // Remember whether a kernel driver (xpad) had the interface, to give it back.
        usbdevfs_getdriver bound{};
        bound.interface = number_;
        const bool kernelDriver = node_->control(USBDEVFS_GETDRIVER, &bound) >= 0 &&
                                  std::strncmp(bound.driver, "usbfs", sizeof bound.driver) != 0;
        usbdevfs_disconnect_claim claim{};
        claim.interface = number_;
        claim.flags = USBDEVFS_DISCONNECT_CLAIM_EXCEPT_DRIVER;
        std::strncpy(claim.driver, "usbfs", sizeof claim.driver - 1);
        const int r = node_->control(USBDEVFS_DISCONNECT_CLAIM, &claim);
        if (r < 0) return posixError(-r, "cannot claim the interface");
        claimed_ = true;
        detachedKernelDriver_ = kernelDriver;
        return success();
    }

    UsbResult close() override {
        node_->drop(this);
        if (!claimed_) return success();
        claimed_ = false;
        unsigned int number = number_;
        const int r = node_->control(USBDEVFS_RELEASEINTERFACE, &number);
        if (detachedKernelDriver_) {
            detachedKernelDriver_ = false;
            usbdevfs_ioctl reconnect{};
            reconnect.ifno = number_;
            reconnect.ioctl_code = USBDEVFS_CONNECT;
            node_->control(USBDEVFS_IOCTL, &reconnect);
        }
        if (r < 0) return posixError(-r, "cannot release the interface");
        return success();
    }

    UsbResult setAlternateInterface(std::uint8_t alternateSetting) override {
        usbdevfs_setinterface select{};
        select.interface = number_;
        select.altsetting = alternateSetting;
        const int r = node_->control(USBDEVFS_SETINTERFACE, &select);
        if (r < 0) return posixError(-r, "cannot select the alternate setting");
        alternate_ = alternateSetting;
        refreshPipes();
        return success();
    }

    Result<std::uint8_t> getNumEndpoints() override {
        if (!pipes_) return posixError(ENOENT, "no interface descriptor");
        return static_cast<std::uint8_t>(std::min<std::size_t>(pipes_->size(), 255));
    }

    Result<UsbPipeProperties> getPipeProperties(std::uint8_t pipeRef) override {
        if (!pipes_ || pipeRef == 0 || pipeRef > pipes_->size())
            return posixError(ENOENT, "no such pipe");
        return (*pipes_)[pipeRef - 1];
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
    void refreshPipes() { pipes_ = node_->descriptors().pipes(number_, alternate_); }

    UsbResult submit(std::uint8_t pipeRef, std::uint8_t direction, const std::uint8_t* bytes,
                     std::uint8_t* readInto, std::uint32_t length, UsbCompletion completion) {
        if (!pipes_ || pipeRef == 0 || pipeRef > pipes_->size())
            return posixError(ENOENT, "no such pipe");
        const UsbPipeProperties& pipe = (*pipes_)[pipeRef - 1];
        if (pipe.direction != direction) return posixError(EINVAL, "the pipe goes the other way");
        unsigned char type = 0;
        if (pipe.transferType == kUsbInterrupt) {
            type = USBDEVFS_URB_TYPE_INTERRUPT;
        } else if (pipe.transferType == kUsbBulk) {
            type = USBDEVFS_URB_TYPE_BULK;
        } else {
            return posixError(EOPNOTSUPP, "only bulk and interrupt pipes");
        }
        const auto endpoint =
            static_cast<unsigned char>((pipe.number & 0x0F) | (direction == kUsbIn ? 0x80 : 0x00));
        return node_->submit(this, type, endpoint, bytes, readInto, length, std::move(completion));
    }

    std::shared_ptr<Node> node_;
    std::uint8_t number_;
    std::uint8_t alternate_ = 0;
    bool claimed_ = false;
    bool detachedKernelDriver_ = false;
    std::optional<std::vector<UsbPipeProperties>> pipes_;
};

class UsbfsDeviceInterface final : public UsbDeviceInterface {
public:
    explicit UsbfsDeviceInterface(std::shared_ptr<Node> node) : node_(std::move(node)) {}

    // The node is opened when this object is made; opening again has nothing to do.
    UsbResult open() override { return success(); }
    UsbResult close() override { return success(); }

    UsbResult setConfiguration(std::uint8_t configuration) override {
        // Setting the configuration the device already has would reset it and fail while a
        // kernel driver holds an interface; the controller has only one anyway.
        if (node_->descriptors().activeConfiguration() == configuration) return success();
        unsigned int value = configuration;
        const int r = node_->control(USBDEVFS_SETCONFIGURATION, &value);
        if (r < 0) return posixError(-r, "cannot set the configuration");
        return success();
    }

    Result<std::vector<std::unique_ptr<UsbInterface>>> createInterfaces() override {
        if (!node_->descriptors().activeConfiguration())
            return posixError(EIO, "cannot read the configuration descriptor");
        std::vector<std::unique_ptr<UsbInterface>> interfaces;
        for (std::uint8_t number : node_->descriptors().interfaceNumbers())
            interfaces.push_back(std::make_unique<UsbfsInterface>(node_, number));
        return interfaces;
    }

private:
    std::shared_ptr<Node> node_;
};

}  // namespace

Result<std::unique_ptr<UsbfsPort>> openUsbfsPort(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return posixError(errno, "cannot open the device");
    return std::unique_ptr<UsbfsPort>(std::make_unique<UsbfsFile>(fd));
}

std::unique_ptr<UsbDeviceInterface> makeUsbfsDevice(
    RunLoop& loop, std::unique_ptr<UsbfsPort> port,
    std::shared_ptr<UsbDescriptorSource> descriptors) {
    auto node = std::make_shared<Node>(loop, std::move(port), std::move(descriptors));
    node->startWatching();
    return std::make_unique<UsbfsDeviceInterface>(std::move(node));
}

}  // namespace garvish
