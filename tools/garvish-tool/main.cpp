// garvish-tool: the driver's and the mapper's logic from the command line.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "command_table.h"

namespace {

void printUsage(std::FILE* to) {
    std::fprintf(to, "usage: garvish-tool COMMAND [ARGS...]\n\ncommands:\n");
    // Sorts a copy, because commands() returns the shared table itself. Registration order varies
    // with static initialisation; sorting gives a stable listing.
    auto table = garvish::tool::commands();
    std::sort(table.begin(), table.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const auto& command : table) std::fprintf(to, "  %s\n", command.usage.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    const std::string name = argv[1];
    // Checked before the table, so these names cannot be taken by a command. Requested help goes
    // to stdout with status 0, unlike the usage errors.
    if (name == "--help" || name == "-h" || name == "help") {
        printUsage(stdout);
        return 0;
    }
    for (const auto& command : garvish::tool::commands()) {
        // The first command with the name wins. argc is at least 2 here, so argv + 2 is at most
        // the end and a bare command gets an empty list.
        if (command.name == name) return command.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "garvish-tool: unknown command '%s'\n", name.c_str());
    printUsage(stderr);
    return 2;
}
