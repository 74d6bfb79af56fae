#include "platform/linux/desktop/session_bus.h"

#include <fcntl.h>
#include <poll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstring>

#include "foundation/log.h"

namespace garvish {

std::unique_ptr<SessionBus> SessionBus::open(RunLoop& loop) {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return nullptr;
    return std::unique_ptr<SessionBus>(new SessionBus(loop, bus));
}

SessionBus::SessionBus(RunLoop& loop, sd_bus* bus) : loop_(loop), bus_(bus) {
    readWatch_ = loop_.watchFd(sd_bus_get_fd(bus_), [this] { process(); });
    // A loop watches each fd once; the rare wait for a full socket to drain uses a copy.
    writeFd_ = fcntl(sd_bus_get_fd(bus_), F_DUPFD_CLOEXEC, 0);
}

SessionBus::~SessionBus() {
    if (readWatch_) loop_.unwatch(readWatch_);
    if (writeWatch_) loop_.unwatch(writeWatch_);
    // Whatever is still queued (a last call at exit) is written before closing.
    sd_bus_flush_close_unref(bus_);
    if (writeFd_ >= 0) close(writeFd_);
}

void SessionBus::process() {
    int handled;
    do {
        handled = sd_bus_process(bus_, nullptr);
    } while (handled > 0);
    if (handled < 0) {
        logf(LogLevel::Error, "The session bus connection failed: %s", std::strerror(-handled));
        // A closed connection stays readable; stop listening rather than spin.
        loop_.unwatch(readWatch_);
        readWatch_ = 0;
        if (writeWatch_) loop_.unwatch(writeWatch_);
        writeWatch_ = 0;
        return;
    }
    updateWriteWatch();
}

void SessionBus::flushSoon() {
    if (readWatch_) updateWriteWatch();
}

void SessionBus::updateWriteWatch() {
    const int events = sd_bus_get_events(bus_);
    const bool wantsWrite = events > 0 && (events & POLLOUT);
    if (wantsWrite && !writeWatch_ && writeFd_ >= 0) {
        writeWatch_ = loop_.watchFd(
            writeFd_, [this] { process(); }, RunLoop::kWritable);
    } else if (!wantsWrite && writeWatch_) {
        loop_.unwatch(writeWatch_);
        writeWatch_ = 0;
    }
}

std::optional<std::string> SessionBus::nameOwner(const std::string& name) {
    sd_bus_message* reply = nullptr;
    const int r = sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus", "GetNameOwner", nullptr, &reply, "s",
                                     name.c_str());
    std::optional<std::string> owner;
    const char* unique = nullptr;
    if (r >= 0 && sd_bus_message_read(reply, "s", &unique) >= 0 && unique) owner = unique;
    sd_bus_message_unref(reply);
    return owner;
}

}  // namespace garvish
