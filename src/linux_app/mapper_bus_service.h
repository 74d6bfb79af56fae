#pragma once

#include <memory>
#include <string>

#include "engine/gx_input_controller.h"
#include "foundation/notification_center.h"
#include "platform/linux/desktop/session_bus.h"

struct sd_bus_slot;
struct sd_bus_message;
struct sd_bus;

namespace garvish {

// The mapper on the session bus, for scripts, status bars and launchers:
//   bus name   org.garvish.Mapper
//   object     /org/garvish/Mapper
//   interface  org.garvish.Mapper
//     ListMappings() -> as names      the mappings, in the list's order
//     SetMapping(s name)              in effect as the user's choice, as choosing it in the
//                                     list; org.garvish.Mapper.Error.NoSuchMapping otherwise
//     SetSimulating(b on)             event simulation on or off
//     Mapping     s, read             the mapping in effect      } PropertiesChanged
//     Simulating  b, read             whether events are posted  } when they change
//     Pads        as, read            the connected pads' names
// Only callers that run as this user are served, whatever the bus lets through.
inline constexpr const char* kMapperBusName = "org.garvish.Mapper";
inline constexpr const char* kMapperObjectPath = "/org/garvish/Mapper";
inline constexpr const char* kMapperInterface = "org.garvish.Mapper";
inline constexpr const char* kNoSuchMappingError = "org.garvish.Mapper.Error.NoSuchMapping";

class MapperBusService {
public:
    // Exports the object on `bus` and asks for the bus name without waiting: a name another
    // garvish holds is logged when the answer comes. Null with `error` set when the bus
    // refuses the object.
    static std::unique_ptr<MapperBusService> open(std::unique_ptr<SessionBus> bus,
                                                  GXInputController& engine,
                                                  NotificationCenter& center, std::string& error);
    ~MapperBusService();
    MapperBusService(const MapperBusService&) = delete;
    MapperBusService& operator=(const MapperBusService&) = delete;

private:
    MapperBusService(std::unique_ptr<SessionBus> bus, GXInputController& engine);
    // Whether the call comes from a process of this user.
    static bool fromThisUser(sd_bus_message* message);
    // Whether the call being answered is another user's read of a property.
    static bool readByAnotherUser(sd_bus* bus);
    void propertyChanged(const char* name);

    // The bus's callbacks, defined with the sd-bus types.
    struct Handlers;
    friend struct Handlers;

    std::unique_ptr<SessionBus> bus_;
    GXInputController& engine_;
    sd_bus_slot* object_ = nullptr;
    bool ownsName_ = false;
    Observation mappingChanged_, simulationStarted_, simulationStopped_;
};

}  // namespace garvish
