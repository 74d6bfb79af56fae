#pragma once

#include <optional>
#include <string>

namespace garvish {

// What a start asks of a running mapper, and its answer (status 0: done).
struct MapperBusCommands {
    std::optional<std::string> mapping;
    std::optional<bool> simulate;
    bool status = false;
};
struct MapperBusAnswer {
    int status = 0;
    std::string text;
};

// Runs `commands` on the garvish that serves the mapper on the session bus (one started
// with --headless has no other way in), as the running one runs a hand-over's commands: an
// unknown mapping changes nothing and answers status 1. None when no garvish is on the bus.
std::optional<MapperBusAnswer> runCommandsOnBusMapper(const MapperBusCommands& commands);

}  // namespace garvish
