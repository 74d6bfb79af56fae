/*
 * Holds the one command table, built on first use so that registrations during static
 * initialisation can add to it in any order.
 */
#include "command_table.h"

namespace garvish::tool {

std::vector<Command>& commands() {
    static std::vector<Command> table;
    return table;
}

}  // namespace garvish::tool
