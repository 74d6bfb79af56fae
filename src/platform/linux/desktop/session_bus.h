#pragma once

#include <memory>
#include <optional>
#include <string>

#include "foundation/run_loop.h"

struct sd_bus;

namespace garvish {

// A connection to the user's session bus (sd-bus), read and written from the run loop's fd
// watches: incoming calls and signals are handled when the fd is readable, nothing polls.
class SessionBus {
public:
    // Null when no session bus is reachable ($DBUS_SESSION_BUS_ADDRESS or the user's bus
    // socket under $XDG_RUNTIME_DIR).
    static std::unique_ptr<SessionBus> open(RunLoop& loop);
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    sd_bus* get() const { return bus_; }

    // The unique name that owns a well-known name now, if any. Blocks for one round trip.
    std::optional<std::string> nameOwner(const std::string& name);

    // To be called after sending without waiting: writes what is queued as soon as the fd
    // takes it.
    void flushSoon();

private:
    SessionBus(RunLoop& loop, sd_bus* bus);
    void process();
    void updateWriteWatch();

    RunLoop& loop_;
    sd_bus* bus_;
    RunLoop::WatchId readWatch_ = 0;
    RunLoop::WatchId writeWatch_ = 0;
    int writeFd_ = -1;
};

}  // namespace garvish
