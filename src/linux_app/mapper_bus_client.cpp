/*
 * Carries a command line's requests to a garvish that is already running, over a user bus
 * connection opened for this one exchange. It first asks the bus who owns the mapper's name, then
 * makes blocking calls in a fixed order: mapping, simulation, status. The first failing call ends
 * the run with status 1 and a text, so later commands are not sent, while earlier ones stay in
 * effect.
 */
#include "linux_app/mapper_bus_client.h"

#include <systemd/sd-bus.h>

#include <cstring>
#include <memory>
#include <vector>

#include "linux_app/mapper_bus_service.h"
#include "linux_app/mapper_status_text.h"

namespace garvish {

namespace {

// Flushes messages still queued before it closes the connection and drops the reference.
struct BusCloser {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using Bus = std::unique_ptr<sd_bus, BusCloser>;

// Holds what one bus call leaves behind, so that early returns free it too. Each request takes a
// fresh one, since sd-bus expects an error that is not yet set.
struct Call {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    ~Call() {
        sd_bus_error_free(&error);
        sd_bus_message_unref(reply);
    }
};

// sd-bus returns a negative errno, hence `-r`: with no message in the error, -ETIMEDOUT reads as
// strerror(ETIMEDOUT). The message belongs to the error, so the text is built while its Call is
// alive.
std::string failure(const sd_bus_error& error, int r) {
    return std::string("garvish: the running garvish did not answer: ") +
           (error.message ? error.message : std::strerror(-r)) + "\n";
}

// `why` is written only on failure. On success sd-bus hands over an allocated string, which is
// copied and then freed here.
std::optional<std::string> readString(sd_bus* bus, const char* property, std::string& why) {
    Call call;
    char* value = nullptr;
    const int r = sd_bus_get_property_string(bus, kMapperBusName, kMapperObjectPath,
                                             kMapperInterface, property, &call.error, &value);
    if (r < 0) {
        why = failure(call.error, r);
        return std::nullopt;
    }
    std::string text = value;
    std::free(value);
    return text;
}

// Reads the three properties one by one and gives up at the first that fails, so a partial state
// is never printed.
std::optional<MapperBusAnswer> status(sd_bus* bus) {
    std::string why;
    const std::optional<std::string> mapping = readString(bus, "Mapping", why);
    if (!mapping) return MapperBusAnswer{1, why};
    Call simulating;
    // sd-bus stores a 'b' as an int, so a bool variable would be too small to read into.
    int on = 0;
    int r = sd_bus_get_property_trivial(bus, kMapperBusName, kMapperObjectPath, kMapperInterface,
                                        "Simulating", &simulating.error, 'b', &on);
    if (r < 0) return MapperBusAnswer{1, failure(simulating.error, r)};
    Call pads;
    char** names = nullptr;
    r = sd_bus_get_property_strv(bus, kMapperBusName, kMapperObjectPath, kMapperInterface, "Pads",
                                 &pads.error, &names);
    if (r < 0) return MapperBusAnswer{1, failure(pads.error, r)};
    std::vector<std::string> padNames;
    // The array and its strings are separate allocations: each string is copied and freed, then
    // the array itself. The null test covers a list that comes back as no array at all.
    for (char** n = names; n && *n; ++n) {
        padNames.emplace_back(*n);
        std::free(*n);
    }
    std::free(names);
    return MapperBusAnswer{0, mapperStatusText(*mapping, on != 0, padNames)};
}

}  // namespace

std::optional<MapperBusAnswer> runCommandsOnBusMapper(const MapperBusCommands& commands) {
    sd_bus* raw = nullptr;
    if (sd_bus_open_user(&raw) < 0) return std::nullopt;
    Bus bus(raw);
    // No garvish owns the name: nobody to ask.
    {
        Call owner;
        const char* unique = nullptr;
        // Asking for the owner first tells "nobody there" (no answer at all) from a garvish that
        // is there but fails (status 1). The owner's unique name is read only to check that the
        // reply is well formed.
        if (sd_bus_call_method(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "GetNameOwner", &owner.error, &owner.reply,
                               "s", kMapperBusName) < 0 ||
            sd_bus_message_read(owner.reply, "s", &unique) < 0)
            return std::nullopt;
    }
    if (commands.mapping) {
        Call call;
        const int r = sd_bus_call_method(bus.get(), kMapperBusName, kMapperObjectPath,
                                         kMapperInterface, "SetMapping", &call.error, &call.reply,
                                         "s", commands.mapping->c_str());
        // Told apart by the error's name, not its text. With an unknown mapping and `simulate`
        // both given, the return here comes before SetSimulating is sent.
        if (r < 0 && sd_bus_error_has_name(&call.error, kNoSuchMappingError))
            return MapperBusAnswer{1, noSuchMappingText(*commands.mapping)};
        if (r < 0) return MapperBusAnswer{1, failure(call.error, r)};
    }
    if (commands.simulate) {
        Call call;
        const int r = sd_bus_call_method(bus.get(), kMapperBusName, kMapperObjectPath,
                                         kMapperInterface, "SetSimulating", &call.error,
                                         &call.reply, "b", *commands.simulate ? 1 : 0);
        if (r < 0) return MapperBusAnswer{1, failure(call.error, r)};
    }
    // Comes last, so the printed state already includes a mapping or simulation change made above.
    if (commands.status) return status(bus.get());
    return MapperBusAnswer{};
}

}  // namespace garvish
