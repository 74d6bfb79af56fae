/*
 * Builds a virtual input device from a description and writes events to it. Creation opens the
 * node, declares each capability, sets axis ranges and identity, and only then asks the kernel to
 * create the device. The object owns the descriptor from the moment it is open, so a failure at a
 * later step closes it on the way out. Afterwards single events and batches take the same write
 * path, which logs only the first failure of the device's life.
 */
#include "platform/linux/uinput/uinput_device.h"

#include <fcntl.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "foundation/format.h"
#include "foundation/log.h"

namespace garvish {

namespace {

// Takes the error number as a parameter because the library calls made while composing the message
// may change errno. Permission errors point to the udev rule, a missing node or driver to the
// module, and anything else to both.
Error cannotOpen(int err, const char* node, const std::string& purpose) {
    std::string why = std::strerror(err);
    std::string fix;
    if (err == EACCES || err == EPERM)
        fix =
            "install resources/udev/70-garvish.rules into /etc/udev/rules.d/, then run "
            "'udevadm control --reload && udevadm trigger' and log in again";
    else if (err == ENOENT || err == ENODEV || err == ENXIO)
        fix = "load the uinput module ('modprobe uinput')";
    else
        fix = "check that the uinput module is loaded and install resources/udev/70-garvish.rules";
    return Error::errorWithDomainCodeDescription(
        kPosixErrorDomain, err,
        formatString("Cannot open %s %s: %s. To fix it, %s.", node, purpose.c_str(), why.c_str(),
                     fix.c_str()));
}

// For the UI_SET_* requests, which take the code itself as the argument and not a pointer to it.
bool control(int fd, unsigned long request, unsigned long argument) {
    return ::ioctl(fd, request, argument) == 0;
}

}  // namespace

Result<std::unique_ptr<UinputDevice>> UinputDevice::create(
    const UinputDeviceDescription& description, const char* node) {
    // Force-feedback requests arrive by reading the same descriptor, so a device with effects
    // needs O_RDWR; the others only write.
    const int access = description.effectsMax > 0 ? O_RDWR : O_WRONLY;
    // O_NONBLOCK lets a reader drain the queue without getting stuck, and O_CLOEXEC keeps a child
    // program from inheriting the descriptor and holding the device open.
    const int fd = ::open(node, access | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return cannotOpen(errno, node, description.purpose);
    std::unique_ptr<UinputDevice> device(new UinputDevice(fd));

    // Reads errno at the moment of failure: the returned error is built before the local device is
    // destroyed, so the ioctl and close in the destructor cannot overwrite the cause.
    const auto failed = [&](const char* what) {
        return posixError(errno, formatString("cannot set up the virtual device \"%s\" (%s)",
                                              description.name.c_str(), what));
    };
    // Capabilities have to be declared before UI_DEV_CREATE, since the kernel refuses these
    // requests once the device exists.
    for (const auto type : description.eventTypes)
        if (!control(fd, UI_SET_EVBIT, type)) return failed("event type");
    for (const auto key : description.keys)
        if (!control(fd, UI_SET_KEYBIT, key)) return failed("key");
    for (const auto axis : description.relativeAxes)
        if (!control(fd, UI_SET_RELBIT, axis)) return failed("relative axis");
    for (const auto effect : description.forceFeedback)
        if (!control(fd, UI_SET_FFBIT, effect)) return failed("force feedback");
    for (const auto property : description.properties)
        if (!control(fd, UI_SET_PROPBIT, property)) return failed("property");
    for (const auto& axis : description.absoluteAxes) {
        if (!control(fd, UI_SET_ABSBIT, axis.code)) return failed("absolute axis");
        uinput_abs_setup setup{};
        setup.code = axis.code;
        setup.absinfo.minimum = axis.minimum;
        setup.absinfo.maximum = axis.maximum;
        setup.absinfo.resolution = axis.resolution;
        setup.absinfo.fuzz = axis.fuzz;
        setup.absinfo.flat = axis.flat;
        setup.absinfo.value = axis.value;
        if (::ioctl(fd, UI_ABS_SETUP, &setup) != 0) return failed("absolute axis range");
    }

    uinput_setup setup{};
    setup.id.bustype = description.busType;
    setup.id.vendor = description.vendor;
    setup.id.product = description.product;
    setup.id.version = description.version;
    // Must be above zero when EV_FF is among the event types, or the kernel refuses to create the
    // device.
    setup.ff_effects_max = description.effectsMax;
    // The structure starts zeroed and the last byte is never written, so the name stays
    // terminated; a longer one is cut.
    std::strncpy(setup.name, description.name.c_str(), UINPUT_MAX_NAME_SIZE - 1);
    if (::ioctl(fd, UI_DEV_SETUP, &setup) != 0) return failed("identity");
    if (::ioctl(fd, UI_DEV_CREATE) != 0) return failed("create");
    return device;
}

// Also runs when create gives up half way, with the descriptor open but no device made yet.
UinputDevice::~UinputDevice() {
    ::ioctl(fd_, UI_DEV_DESTROY);
    ::close(fd_);
}

// Adds no SYN_REPORT: readers get the event as part of a report only once the caller sends one.
bool UinputDevice::emit(std::uint16_t type, std::uint16_t code, std::int32_t value) {
    input_event event{};
    event.type = type;
    event.code = code;
    event.value = value;
    return emitAll({&event, 1});
}

bool UinputDevice::emitAll(std::span<const input_event> events) {
    const auto size = static_cast<ssize_t>(events.size_bytes());
    for (;;) {
        // Only a write of the full size counts as success.
        if (::write(fd_, events.data(), events.size_bytes()) == size) return true;
        if (errno != EINTR) break;
    }
    // The flag is never cleared, so a device that keeps failing does not flood the log, while each
    // caller still gets false.
    if (!writeFailed_) {
        writeFailed_ = true;
        logf(LogLevel::Error, "Cannot post an input event through /dev/uinput: %s",
             std::strerror(errno));
    }
    return false;
}

}  // namespace garvish
