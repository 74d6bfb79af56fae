#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace garvish {

// What the desktop tells about one running application. Every name is optional: an
// application may have no desktop entry, no window class or no readable executable.
struct RunningApplication {
    pid_t processIdentifier = 0;
    // The desktop entry id without ".desktop", or else the window class.
    std::optional<std::string> bundleIdentifier;
    // The desktop entry's Name, in the user's language when the entry has one.
    std::optional<std::string> localizedName;
    // The desktop entry file.
    std::optional<std::string> bundlePath;
    // The program file of the process.
    std::optional<std::string> executablePath;
    // The game's title as the game store's library lists it (a Steam game's name), when the
    // application is an installed game. Braced so that initializer lists that end before it
    // stay complete.
    std::optional<std::string> gameTitle{};

    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

// One top-level window shown on screen.
struct WindowDescription {
    pid_t ownerProcessIdentifier = 0;
    std::optional<std::string> title;
};

// The desktop's view of applications: which one is in front, the windows on screen, and a
// call whenever another application comes to the front.
class Workspace {
public:
    using ActivationHandler = std::function<void(const RunningApplication&)>;

    virtual ~Workspace() = default;

    virtual std::optional<RunningApplication> frontmostApplication() = 0;

    // The windows on screen, from front to back; desktop elements are left out.
    virtual std::vector<WindowDescription> onScreenWindows() = 0;

    // Calls `handler` on the main loop each time another application becomes active; an
    // empty handler stops the observation.
    virtual void setActivationHandler(ActivationHandler handler) = 0;
};

}  // namespace garvish
