/*
 * Exports a D-Bus object through which the desktop shell reports windows being activated and
 * closed, and passes the reports to a ReportedWindowWorkspace. open() does the setup in a fixed
 * order: object, owner watch, current owner, and the bus name last. Each report goes through
 * fromTrustedSender(), which believes only the connection that owned the shell's name when the
 * service opened. Once that connection gives the name up, onOwnerChanged() clears trustedOwner_
 * and later reports are refused.
 */
#include "platform/linux/desktop/window_report_service.h"

#include <systemd/sd-bus.h>

#include <charconv>
#include <climits>
#include <cstring>

#include "foundation/log.h"

namespace garvish {

// Static functions with the signature sd-bus calls; `userdata` carries the service. Being nested
// in the class, they can reach its private members.
struct WindowReportService::Handlers {
    static int onWindowActivated(sd_bus_message* message, void* userdata, sd_bus_error* error);
    static int onWindowClosed(sd_bus_message* message, void* userdata, sd_bus_error* error);
    static int onOwnerChanged(sd_bus_message* message, void* userdata, sd_bus_error* error);
};

// Answers 0 unless the whole text is a number from 1 to INT_MAX: "12x", "-5", the empty text and
// "2147483648" all give 0.
pid_t WindowReportService::parseProcessIdentifier(const std::string& text) {
    long value = 0;
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || stop != end || value <= 0 || value > INT_MAX) return 0;
    return static_cast<pid_t>(value);
}

std::unique_ptr<WindowReportService> WindowReportService::open(SessionBus& bus,
                                                               std::string trustedService,
                                                               ReportedWindowWorkspace& target,
                                                               std::string& error) {
    // sd-bus is given this object's address below, so it lives on the heap and keeps its place
    // when the unique_ptr is moved. On an early return its destructor drops the slots taken so
    // far.
    std::unique_ptr<WindowReportService> service(
        new WindowReportService(bus, std::move(trustedService), target));
    sd_bus* raw = bus.get();
    // Static because sd-bus keeps a pointer to the table rather than a copy. The unprivileged flag
    // leaves out sd-bus's own check of the caller's privileges; the handlers check the sender
    // themselves.
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("WindowActivated", "sssss", "", &Handlers::onWindowActivated,
                      SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("WindowClosed", "s", "", &Handlers::onWindowClosed,
                      SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };
    int r = sd_bus_add_object_vtable(raw, &service->object_, kWindowReportObjectPath,
                                     kWindowReportInterface, vtable, service.get());
    if (r < 0) {
        error = std::string("cannot export the window report object: ") + std::strerror(-r);
        return nullptr;
    }
    // The arg0 filter has the bus send owner changes of this one name only.
    const std::string match =
        "type='signal',sender='org.freedesktop.DBus',"
        "path='/org/freedesktop/DBus',interface='org.freedesktop.DBus',"
        "member='NameOwnerChanged',arg0='" +
        service->trustedService_ + "'";
    r = sd_bus_add_match(raw, &service->ownerMatch_, match.c_str(), &Handlers::onOwnerChanged,
                         service.get());
    if (r < 0) {
        error = std::string("cannot follow the desktop shell on the bus: ") + std::strerror(-r);
        return nullptr;
    }
    // Asked after the match is in place, so a change of owner from here on is also signalled. If
    // nobody owns the name now, no owner is recorded and every report is refused.
    service->trustedOwner_ = bus.nameOwner(service->trustedService_);
    // Without flags the request neither queues nor replaces an owner, so it fails when the name is
    // taken. Coming last, it makes the name appear only once the object can answer.
    r = sd_bus_request_name(raw, kWindowReportBusName, 0);
    if (r < 0) {
        error = std::string("cannot take the bus name ") + kWindowReportBusName + ": " +
                std::strerror(-r) + " (is another instance running?)";
        return nullptr;
    }
    // Set only after success, so the destructor never releases a name this service did not get.
    service->ownsName_ = true;
    return service;
}

WindowReportService::WindowReportService(SessionBus& bus, std::string trustedService,
                                         ReportedWindowWorkspace& target)
    : bus_(bus), trustedService_(std::move(trustedService)), target_(target) {}

WindowReportService::~WindowReportService() {
    // Uses the bus, which must therefore outlive the service.
    if (ownsName_) sd_bus_release_name(bus_.get(), kWindowReportBusName);
    sd_bus_slot_unref(ownerMatch_);
    sd_bus_slot_unref(object_);
}

bool WindowReportService::fromTrustedSender(sd_bus_message* message) const {
    const char* sender = sd_bus_message_get_sender(message);
    // A sender is a unique name such as ":1.42". Comparing it with the remembered owner first
    // spares the blocking question below for everyone else.
    if (!sender || !trustedOwner_ || *trustedOwner_ != sender) return false;
    // The name may have changed hands since the last owner change we saw: ask the bus now.
    return bus_.nameOwner(trustedService_) == trustedOwner_;
}

int WindowReportService::Handlers::onWindowActivated(sd_bus_message* message, void* userdata,
                                                     sd_bus_error* error) {
    auto* self = static_cast<WindowReportService*>(userdata);
    if (!self->fromTrustedSender(message))
        return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED,
                                "Only the desktop shell reports windows.");
    // The strings belong to the message and are valid only while it is.
    const char *window, *entry, *windowClass, *pid, *title;
    const int r =
        sd_bus_message_read(message, "sssss", &window, &entry, &windowClass, &pid, &title);
    if (r < 0) return r;
    // A process id that cannot be read arrives as 0; the report is still delivered.
    self->target_.windowActivated(
        WindowReport{window, entry, windowClass, parseProcessIdentifier(pid), title});
    return sd_bus_reply_method_return(message, "");
}

int WindowReportService::Handlers::onWindowClosed(sd_bus_message* message, void* userdata,
                                                  sd_bus_error* error) {
    auto* self = static_cast<WindowReportService*>(userdata);
    if (!self->fromTrustedSender(message))
        return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED,
                                "Only the desktop shell reports windows.");
    const char* window;
    const int r = sd_bus_message_read(message, "s", &window);
    // sd-bus answers the caller with an error when a method handler returns a negative value.
    if (r < 0) return r;
    self->target_.windowClosed(window);
    return sd_bus_reply_method_return(message, "");
}

// The shell went away (its script or extension with it): whoever takes the name next is not
// the program whose reports were asked for, so nobody is believed any more.
int WindowReportService::Handlers::onOwnerChanged(sd_bus_message* message, void* userdata,
                                                  sd_bus_error*) {
    auto* self = static_cast<WindowReportService*>(userdata);
    const char *name, *oldOwner, *newOwner;
    // A signal gets no reply, so one that cannot be read is simply passed over.
    if (sd_bus_message_read(message, "sss", &name, &oldOwner, &newOwner) < 0) return 0;
    // With no owner remembered there is nothing to lose, so the warning below comes once at most.
    if (self->trustedService_ != name || !self->trustedOwner_) return 0;
    // Only the loss by the remembered connection counts. When a name is newly taken the old owner
    // is "", which matches no unique name.
    if (oldOwner && *self->trustedOwner_ == oldOwner) {
        self->trustedOwner_.reset();
        logWarning(self->trustedService_ +
                   " left the session bus; window reports are no longer taken and the mapping "
                   "no longer follows the application in front until garvish starts again.");
    }
    return 0;
}

}  // namespace garvish
