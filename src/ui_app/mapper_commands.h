#pragma once

#include "qt/instance_message.h"

namespace garvish {

class MainController;

// Runs a later start's commands on the mapper: the mapping to put in effect, as if the user
// chose it in the list, then event simulation, then the state for --status: the mapping in
// effect, whether simulation is on and the connected pads, one per line. A mapping that is
// not in the list is an error (status 1) and nothing is changed.
InstanceReply runMapperCommands(MainController& mapper, const InstanceCommands& commands);

}  // namespace garvish
