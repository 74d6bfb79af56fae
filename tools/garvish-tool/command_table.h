#pragma once

#include <functional>
#include <string>
#include <vector>

namespace garvish::tool {

// One subcommand of garvish-tool: `run` gets the arguments after the subcommand's name and
// answers the exit status.
struct Command {
    std::string name;
    std::string usage;  // one line, shown by `garvish-tool --help`
    std::function<int(const std::vector<std::string>& args)> run;
};

std::vector<Command>& commands();

// Registers a command at start-up: `static CommandRegistration r{{"name", "usage", fn}};`
struct CommandRegistration {
    explicit CommandRegistration(Command command) { commands().push_back(std::move(command)); }
};

}  // namespace garvish::tool
