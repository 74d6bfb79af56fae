/*
 * Turns the argument list into a CommandLine in one left-to-right pass, then checks the
 * combinations that can only be judged once all options are known. An argument is tried as a file,
 * then as "--", as a request for help, as an option with a value and last as a plain flag. The
 * helpers write straight into the LaunchOptions inside the result. A refusal returns a fresh
 * CommandLine instead, so the options read before it are dropped.
 */
#include "command_line.h"

#include "foundation/user_defaults.h"

namespace garvish {

namespace {

// `options` keeps its defaults here; a caller is meant to look at `error` and `usageAfterError`
// only.
CommandLine refused(std::string why, bool withUsage = false) {
    CommandLine line;
    line.outcome = CommandLine::Outcome::Refused;
    line.error = std::move(why);
    line.usageAfterError = withUsage;
    return line;
}

// Takes an option with a value (`--name VALUE` or `--name=VALUE`) at `at`, moving past the
// value; none when the argument is not that option, an error when its value is missing or
// wrong.
enum class Taken { No, Yes, Refused };
// On success `at` is left on the last argument used, not past it, because the loop in
// parseCommandLine adds one itself.
Taken takeValueOption(const std::vector<std::string>& arguments, std::size_t& at,
                      LaunchOptions& options, std::string& error) {
    const std::string& argument = arguments[at];
    const std::size_t equals = argument.find('=');
    // Without a '=' `equals` is npos and substr gives the whole argument. The first '=' splits, so
    // "--mapping=a=b" has the name "--mapping" and the value "a=b".
    const std::string name = argument.substr(0, equals);
    if (name != "--mapping" && name != "--simulate") return Taken::No;
    std::string value;
    if (equals != std::string::npos) {
        value = argument.substr(equals + 1);
    } else if (at + 1 < arguments.size()) {
        // The next argument is the value whatever it looks like: in "--mapping --status" the
        // mapping's name is "--status" and no status is asked for.
        value = arguments[++at];
    } else {
        error = name == "--mapping" ? "--mapping needs the name of a mapping"
                                    : "--simulate needs on or off";
        return Taken::Refused;
    }
    if (name == "--mapping") {
        // Given twice, the later value replaces the earlier one.
        options.mapping = value;
        return Taken::Yes;
    }
    if (value != "on" && value != "off") {
        error = "--simulate takes on or off, not '" + value + "'";
        return Taken::Refused;
    }
    options.simulate = value == "on";
    return Taken::Yes;
}

// Takes one option; false when it is not one of ours.
bool takeOption(const std::string& option, LaunchOptions& options) {
    // Each branch that knows the option sets this, and the last one returns before the pointer is
    // used, so it is not null at the assignment below.
    bool* flag = nullptr;
    // Marks the options also kept as text in `handedOptions`, in the order given and with repeats;
    // the others only set their flag.
    bool handed = false;
    if (option == "--headless") {
        flag = &options.headless;
    } else if (option == "--driver-only") {
        flag = &options.driverOnly;
    } else if (option == "--mapper-only") {
        flag = &options.mapperOnly;
    } else if (option == "--autostart") {
        flag = &options.atLogin;
        handed = true;
    } else if (option == "--trace") {
        flag = &options.trace;
        handed = true;
    } else if (option == "--pointer-marker") {
        flag = &options.pointerMarker;
        handed = true;
    } else if (option == "--status") {
        flag = &options.status;
    } else {
        return false;
    }
    *flag = true;
    if (handed) options.handedOptions.push_back(option);
    return true;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments, bool windowsBuilt) {
    CommandLine line;
    LaunchOptions& options = line.options;
    // Set by the first "--" and not cleared again, so a later "--" is itself taken as a file.
    bool onlyFiles = false;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        std::string error;
        // Mapping files to import; after "--" every argument is one, and "-" alone is one.
        if (onlyFiles || argument.size() < 2 || argument[0] != '-') {
            // An empty argument ends up here too. The size is tested before argument[0], which is
            // then read only where there are two characters or more.
            options.files.push_back(argument);
        } else if (argument == "--") {
            onlyFiles = true;
        } else if (argument == "--help" || argument == "-h") {
            // Help wins over whatever follows it but not over an earlier mistake: "--help --bogus"
            // prints the usage, "--bogus --help" is refused. The combination checks below are
            // skipped as well.
            line.outcome = CommandLine::Outcome::Help;
            return line;
        } else if (const Taken taken = takeValueOption(arguments, at, options, error);
                   taken != Taken::No) {
            // Taken::Yes needs nothing more, as the value is already stored. The usage is left out
            // here, since the error names what the option takes.
            if (taken == Taken::Refused) return refused(error);
        } else if (!takeOption(argument, options)) {
            return refused("unknown option '" + argument + "'", true);
        }
    }
    // From here the order of the checks decides which message is given when several apply, as the
    // first one that fails returns.
    const bool commands = options.mapping || options.simulate || options.status;
    if (commands && (options.headless || !windowsBuilt))
        return refused("--mapping, --simulate and --status go to garvish with windows");
    // Comes before the check for both options, so "--driver-only --mapper-only" without --headless
    // is told about --headless; only with it does the line about excluding each other appear.
    if (options.driverOnly && !options.headless)
        return refused("--driver-only goes with --headless");
    if (options.driverOnly && options.mapperOnly)
        return refused("--driver-only and --mapper-only exclude each other");
    if (!options.files.empty() && (options.headless || !windowsBuilt))
        return refused("mapping files are imported by garvish with windows");
    // The outcome is still Run, its default, as the other two return earlier.
    return line;
}

// The literals join into one string and the path is added at each call. It comes from the same
// defaultPath() that runWindowed opens its settings with, so the two agree.
std::string usageText() {
    return "usage: garvish [--mapper-only | --headless [--driver-only | --mapper-only]]\n"
           "               [--autostart] [--pointer-marker] [--trace]\n"
           "               [--mapping NAME] [--simulate on|off] [--status]\n"
           "               [--help] [FILE.garvish...]\n"
           "Drives a wired Xbox One controller and publishes it as the game pad\n"
           "\"XBox One Controller\", with its settings window and tray item. A second\n"
           "start brings the running one's window to the front. Stop with Ctrl-C\n"
           "(SIGINT) or SIGTERM. With --headless it runs without windows and also runs\n"
           "the mapper: event simulation on, the mappings from the settings, the\n"
           "mapping following the application in front; --driver-only leaves the\n"
           "mapper out. --mapper-only, with windows or without, leaves the driver out so\n"
           "that every USB device stays with its kernel driver: no controller window or\n"
           "tray item, no device rules check. --autostart marks a launch at login.\n"
           "--pointer-marker draws a ring around the pointer that follows it (X11), for\n"
           "recordings and presentations. The packet trace goes to standard output when\n"
           "that is a terminal, a pipe or a file;\n"
           "--trace writes it to the systemd journal too, which otherwise gets only\n"
           "connection changes and USB failures.\n"
           "Mapping files named on the command line are imported into the mapping list,\n"
           "by the running garvish if there is one.\n"
           "--mapping NAME puts that mapping in effect as if chosen in the list, and\n"
           "--simulate on|off switches event simulation, in the running garvish (one\n"
           "is started if none runs); --status prints the mapping in effect, whether\n"
           "simulation is on and the connected pads, and exits (status 1 when no\n"
           "garvish runs). An unknown mapping changes nothing and exits with status 1.\n"
           "Settings: " +
           JsonFileUserDefaults::defaultPath().string() + "\n";
}

}  // namespace garvish
