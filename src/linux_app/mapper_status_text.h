#pragma once

#include <string>
#include <vector>

namespace garvish {

class GXInputController;

// The names of the pads the mapper reads now, as --status and the bus list them.
std::vector<std::string> padNames(const GXInputController& engine);

// What garvish --status prints: the mapping in effect, whether event simulation is on and
// each connected pad, one per line ("mapping: ...", "simulation: on|off", "pad: ...").
std::string mapperStatusText(const std::string& mapping, bool simulating,
                             const std::vector<std::string>& pads);

// The error for a mapping name that is not in the list.
std::string noSuchMappingText(const std::string& name);

}  // namespace garvish
