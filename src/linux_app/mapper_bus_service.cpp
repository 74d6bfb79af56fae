/*
 * Puts the engine on the session bus as an object with methods and properties, and announces its
 * changes. open() exports the object, requests the name and observes the engine's notifications;
 * from then on sd-bus calls the static handlers with the service as `userdata`. Methods act on the
 * engine directly, and the engine's own notifications lead to propertyChanged(), so a change made
 * elsewhere in the program is announced the same way as one made over the bus. Methods and
 * property reads check the caller's user before they touch the engine.
 */
#include "linux_app/mapper_bus_service.h"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "engine/gx_mapping_list.h"
#include "foundation/log.h"
#include "linux_app/mapper_status_text.h"
#include "mapping/mapping.h"

namespace garvish {

namespace {
constexpr const char* kNotThisUser = "Only the session's own user controls garvish.";
}  // namespace

// Static functions with the signatures sd-bus calls. They live in a nested struct because
// sd_bus_error is a typedef of an unnamed struct, which the header could not declare ahead without
// including sd-bus.
struct MapperBusService::Handlers {
    static int listMappings(sd_bus_message* message, void* userdata, sd_bus_error* error);
    static int setMapping(sd_bus_message* message, void* userdata, sd_bus_error* error);
    static int setSimulating(sd_bus_message* message, void* userdata, sd_bus_error* error);
    static int mapping(sd_bus* bus, const char* path, const char* interface, const char* property,
                       sd_bus_message* reply, void* userdata, sd_bus_error* error);
    static int simulating(sd_bus* bus, const char* path, const char* interface,
                          const char* property, sd_bus_message* reply, void* userdata,
                          sd_bus_error* error);
    static int pads(sd_bus* bus, const char* path, const char* interface, const char* property,
                    sd_bus_message* reply, void* userdata, sd_bus_error* error);
    static int nameRequested(sd_bus_message* reply, void* userdata, sd_bus_error* error);
};

std::unique_ptr<MapperBusService> MapperBusService::open(std::unique_ptr<SessionBus> bus,
                                                         GXInputController& engine,
                                                         NotificationCenter& center,
                                                         std::string& error) {
    // Held by pointer from the start, because sd-bus and the observers below keep its address.
    // Returning null further down destroys it, which also removes an object already exported.
    std::unique_ptr<MapperBusService> service(new MapperBusService(std::move(bus), engine));
    sd_bus* raw = service->bus_->get();
    // Static because sd-bus keeps a pointer to the table instead of copying it. UNPRIVILEGED turns
    // off the library's own privilege check on methods, leaving the decision to the handlers' uid
    // check. Pads carries no change flag, and nothing here announces it, so clients have to read
    // it again to see a change.
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("ListMappings", "", "as", &Handlers::listMappings,
                      SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("SetMapping", "s", "", &Handlers::setMapping, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("SetSimulating", "b", "", &Handlers::setSimulating,
                      SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_PROPERTY("Mapping", "s", &Handlers::mapping, 0,
                        SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
        SD_BUS_PROPERTY("Simulating", "b", &Handlers::simulating, 0,
                        SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
        SD_BUS_PROPERTY("Pads", "as", &Handlers::pads, 0, 0),
        SD_BUS_VTABLE_END,
    };
    int r = sd_bus_add_object_vtable(raw, &service->object_, kMapperObjectPath, kMapperInterface,
                                     vtable, service.get());
    if (r < 0) {
        error = std::string("cannot export the mapper's object: ") + std::strerror(-r);
        return nullptr;
    }
    // Asked without waiting for the answer: the start goes on, the answer comes on the loop.
    r = sd_bus_request_name_async(raw, nullptr, kMapperBusName, 0, &Handlers::nameRequested,
                                  service.get());
    if (r < 0) {
        error = std::string("cannot ask for the bus name ") + kMapperBusName + ": " +
                std::strerror(-r);
        return nullptr;
    }
    service->bus_->flushSoon();
    MapperBusService* self = service.get();
    // Observing with the engine as sender limits these to its own notifications. Starting and
    // stopping share the Simulating property, whose new value is read when the signal is built.
    const void* sender = &engine;
    service->mappingChanged_ = center.addObserver(
        kMappingChangedNotification, sender,
        [self](const Notification&) { self->propertyChanged("Mapping"); });
    service->simulationStarted_ = center.addObserver(
        kEventSimulationStartedNotification, sender,
        [self](const Notification&) { self->propertyChanged("Simulating"); });
    service->simulationStopped_ = center.addObserver(
        kEventSimulationStoppedNotification, sender,
        [self](const Notification&) { self->propertyChanged("Simulating"); });
    return service;
}

MapperBusService::MapperBusService(std::unique_ptr<SessionBus> bus, GXInputController& engine)
    : bus_(std::move(bus)), engine_(engine) {}

// The observers go first, so no notification can reach a service that is half gone. The name is
// released only if the bus granted it. The object's slot is dropped while `bus_` still exists,
// since members are destroyed after this body.
MapperBusService::~MapperBusService() {
    mappingChanged_.reset();
    simulationStarted_.reset();
    simulationStopped_.reset();
    if (ownsName_) sd_bus_release_name(bus_->get(), kMapperBusName);
    sd_bus_slot_unref(object_);
}

bool MapperBusService::readByAnotherUser(sd_bus* bus) {
    // A property read by a caller: the call being answered. A change announced by the service
    // itself reads the properties outside any call, or within the caller's own SetMapping.
    sd_bus_message* current = sd_bus_get_current_message(bus);
    // The null member matches any call on the Properties interface, so Get and GetAll are both
    // covered. SetMapping is on the mapper's own interface, so a property read for a signal sent
    // during that call is not refused here. With no current message the answer is false as well.
    return current && sd_bus_message_is_method_call(current, "org.freedesktop.DBus.Properties",
                                                    nullptr) > 0 &&
           !fromThisUser(current);
}

// Fails closed: when the credentials cannot be had, or hold no effective uid, the caller counts as
// another user.
bool MapperBusService::fromThisUser(sd_bus_message* message) {
    // The session bus lets only its user in, but a bus may be set up to let others through:
    // the caller's uid is asked of the bus, which knows it from the connection.
    sd_bus_creds* creds = nullptr;
    if (sd_bus_query_sender_creds(message, SD_BUS_CREDS_EUID | SD_BUS_CREDS_AUGMENT, &creds) < 0)
        return false;
    uid_t uid = 0;
    const bool known = sd_bus_creds_get_euid(creds, &uid) >= 0;
    // The uid has been copied out by now, so the credentials can be dropped before the comparison.
    sd_bus_creds_unref(creds);
    return known && uid == ::geteuid();
}

// The signal carries the value as well as the name: sd-bus calls the property's handler to fetch
// it, so the engine must already be in its new state. The nullptr ends the variadic list of names.
void MapperBusService::propertyChanged(const char* name) {
    sd_bus_emit_properties_changed(bus_->get(), kMapperObjectPath, kMapperInterface, name,
                                   nullptr);
    bus_->flushSoon();
}

// Builds the array reply by hand because its length is known only at run time. `r` carries the
// first failure through: each later step is skipped once it is negative, but the unref still runs.
// A negative return makes sd-bus answer the caller with an error.
int MapperBusService::Handlers::listMappings(sd_bus_message* message, void* userdata,
                                             sd_bus_error* error) {
    auto* self = static_cast<MapperBusService*>(userdata);
    if (!fromThisUser(message)) return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, kNotThisUser);
    sd_bus_message* reply = nullptr;
    int r = sd_bus_message_new_method_return(message, &reply);
    if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "s");
    for (const std::shared_ptr<GXMapping>& m : self->engine_.mappingList().mappings())
        if (r >= 0) r = sd_bus_message_append(reply, "s", m->name().c_str());
    if (r >= 0) r = sd_bus_message_close_container(reply);
    // With a null bus, sd-bus sends on the one the message belongs to; the last null says that no
    // cookie is wanted, as no answer is expected.
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
}

// The name points into the message, which outlives this call. An unknown name returns before the
// list is touched, under the error name that the bus client looks for. The empty reply goes out
// only after activateMapping() has returned.
int MapperBusService::Handlers::setMapping(sd_bus_message* message, void* userdata,
                                           sd_bus_error* error) {
    auto* self = static_cast<MapperBusService*>(userdata);
    if (!fromThisUser(message)) return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, kNotThisUser);
    const char* name = nullptr;
    const int r = sd_bus_message_read(message, "s", &name);
    if (r < 0) return r;
    GXMappingList& list = self->engine_.mappingList();
    const std::shared_ptr<GXMapping> mapping = list.mappingForKey(name);
    if (!mapping)
        return sd_bus_error_setf(error, kNoSuchMappingError, "There is no mapping named \"%s\".",
                                 name);
    list.activateMapping(mapping);
    return sd_bus_reply_method_return(message, "");
}

int MapperBusService::Handlers::setSimulating(sd_bus_message* message, void* userdata,
                                              sd_bus_error* error) {
    auto* self = static_cast<MapperBusService*>(userdata);
    if (!fromThisUser(message)) return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, kNotThisUser);
    // An int, not a bool, because sd-bus writes a whole int for 'b'.
    int on = 0;
    const int r = sd_bus_message_read(message, "b", &on);
    if (r < 0) return r;
    self->engine_.setSimulatingEvents(on != 0);
    return sd_bus_reply_method_return(message, "");
}

// Serves both a client's read and the value inside PropertiesChanged; only the first can be
// refused.
int MapperBusService::Handlers::mapping(sd_bus* bus, const char*, const char*, const char*,
                                        sd_bus_message* reply, void* userdata,
                                        sd_bus_error* error) {
    auto* self = static_cast<MapperBusService*>(userdata);
    if (readByAnotherUser(bus))
        return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, kNotThisUser);
    const std::shared_ptr<GXMapping>& current = self->engine_.mappingList().currentMapping();
    // D-Bus strings have no null, so no mapping in effect reads as an empty string.
    return sd_bus_message_append(reply, "s", current ? current->name().c_str() : "");
}

int MapperBusService::Handlers::simulating(sd_bus* bus, const char*, const char*, const char*,
                                           sd_bus_message* reply, void* userdata,
                                           sd_bus_error* error) {
    auto* self = static_cast<MapperBusService*>(userdata);
    if (readByAnotherUser(bus))
        return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, kNotThisUser);
    // Passed as an int because that is what the variadic append takes for 'b'.
    const int on = self->engine_.simulatingEvents() ? 1 : 0;
    return sd_bus_message_append(reply, "b", on);
}

// Unlike listMappings(), it gets a reply that sd-bus has begun and will send, so it appends only
// the array. The names are taken from the engine at each read, and the first failing append stops
// the rest.
int MapperBusService::Handlers::pads(sd_bus* bus, const char*, const char*, const char*,
                                     sd_bus_message* reply, void* userdata, sd_bus_error* error) {
    auto* self = static_cast<MapperBusService*>(userdata);
    if (readByAnotherUser(bus))
        return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, kNotThisUser);
    int r = sd_bus_message_open_container(reply, 'a', "s");
    for (const std::string& name : padNames(self->engine_))
        if (r >= 0) r = sd_bus_message_append(reply, "s", name.c_str());
    if (r >= 0) r = sd_bus_message_close_container(reply);
    return r;
}

// Runs on the loop once the bus has answered. `why` doubles as the result: it stays empty only
// when the name is ours. An answer of 3, for example, sets "another garvish is running" and leaves
// `ownsName_` false, so the destructor will not release a name that belongs to another process.
int MapperBusService::Handlers::nameRequested(sd_bus_message* reply, void* userdata,
                                              sd_bus_error*) {
    auto* self = static_cast<MapperBusService*>(userdata);
    // RequestName answers 1 for the primary owner, 4 for one already; an error or 3 (it
    // exists: not queued) leaves the name with whoever has it.
    std::string why;
    std::uint32_t result = 0;
    if (const sd_bus_error* error = sd_bus_message_get_error(reply))
        why = error->message ? error->message : error->name;
    else if (sd_bus_message_read(reply, "u", &result) < 0)
        why = "an answer that does not parse";
    else if (result != 1 && result != 4)
        why = "another garvish is running";
    if (why.empty()) {
        self->ownsName_ = true;
        return 0;
    }
    // Only a warning: the service and the engine live on, but clients that use the well-known name
    // reach its present owner. Returning 0 keeps this from counting as a failure of the bus.
    logWarning(std::string("The mapper is not on the session bus: the name ") + kMapperBusName +
               " is taken (" + why + ").");
    return 0;
}

}  // namespace garvish
