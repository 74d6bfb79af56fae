// garvish-tool play DESCRIPTOR TIMELINE FILE.garvish...: a dry run of mappings without a
// pad. The device is built from DESCRIPTOR as describe builds it, the mapping files make the
// list (the first in effect), and the real engine runs the timeline on a simulated clock,
// printing what it does, a line each, with the simulated time in whole milliseconds.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command_table.h"
#include "device_source.h"
#include "engine/timeline.h"
#include "engine/timeline_player.h"
#include "foundation/atomic_file.h"
#include "foundation/control_characters.h"
#include "keys/key_table.h"
#include "mapping/mapping.h"
#include "mapping/output_context.h"
#include "platform/linux/uinput/linux_key_names.h"
#include "platform/pointer_screen.h"

namespace {

constexpr const char* kCommand = "play";
// 4 << 20 is 4194304 bytes, the limit handed to readWholeFile for the timeline.
constexpr std::size_t kMaxTimelineFile = 4 << 20;

// Answers the exit status as well as printing, so play can end with a single return. Bad
// arguments, refused files and a failed run all give 2.
int failed(const std::string& why) {
    std::fprintf(stderr, "garvish-tool play: %s\n", why.c_str());
    return 2;
}

// Prints each posted event as a line at the player's time.
class PrintingEventPoster final : public garvish::EventPoster {
public:
    // Takes a reference to the caller's pointer because the poster must exist before the player
    // does. The caller's variable has to outlive the poster; once it is set, printed times follow
    // the player.
    explicit PrintingEventPoster(const garvish::TimelinePlayer* const& player) : player_(player) {}

    // A key without a Linux code, or whose code has no name, is still printed by its number:
    // virtual key 200 would show as "key virtual-200 down".
    void postKeyboardEvent(const garvish::KeyboardEvent& event) override {
        const auto code = garvish::linuxKeyCodeForVirtualKeyCode(event.virtualKeyCode);
        const auto name = code ? garvish::linuxKeyName(*code) : std::nullopt;
        line("key " +
             (name ? std::string(*name) : "virtual-" + std::to_string(event.virtualKeyCode)) +
             (event.keyDown ? " down" : " up"));
    }
    void postMouseEvent(const garvish::MouseEvent& event) override {
        using Type = garvish::MouseEventType;
        // Recorded for buttons as well as motion, before the early return below, so
        // lastPostedLocation answers for the latest mouse event of either kind.
        lastLocation_ = event.location;
        // Drags print the same line as plain moves and leave held_ alone; only real presses and
        // releases may change which buttons count as down.
        if (event.type == Type::MouseMoved || event.type == Type::LeftMouseDragged ||
            event.type == Type::RightMouseDragged || event.type == Type::OtherMouseDragged) {
            line("move " + std::to_string(event.deltaX) + " " + std::to_string(event.deltaY));
            return;
        }
        const bool down = garvish::isMouseDown(event.type);
        // A press appends the button and a release erases every copy of it, so repeated presses
        // need only one release, and a release without a press changes nothing.
        if (down)
            held_.push_back(event.button);
        else
            std::erase(held_, event.button);
        // Indexed by button number, hence the check against 3 below: button 1 prints as "right",
        // button 4 as "4".
        static const char* const kNames[] = {"left", "right", "middle"};
        const std::string button =
            event.button < 3 ? kNames[event.button] : std::to_string(event.button);
        line("button " + button + (down ? " down" : " up"));
    }
    void postScrollWheelEvent(const garvish::ScrollWheelEvent& event) override {
        // wheel2 is printed before wheel1, so "scroll 0 -3" means wheel2 is 0 and wheel1 is -3.
        line("scroll " + std::to_string(event.wheel2) + " " + std::to_string(event.wheel1));
    }
    // Answers from the presses this poster has been given, not from the desktop, so the engine
    // sees its own simulated buttons.
    bool buttonState(std::uint32_t button) const override {
        return std::find(held_.begin(), held_.end(), button) != held_.end();
    }
    std::optional<garvish::Point> lastPostedLocation() const override { return lastLocation_; }

    // Mapping changes are printed through here too, which keeps them in order with the posted
    // events. A line looks like "@120 button left down"; until the player is set the time is 0.
    void line(const std::string& text) const {
        std::printf("@%lld %s\n", static_cast<long long>(player_ ? player_->nowMs() : 0),
                    text.c_str());
    }

private:
    // A copy of the pointer would stay null after play() points the original at the running
    // player.
    const garvish::TimelinePlayer* const& player_;
    std::vector<std::uint32_t> held_;
    std::optional<garvish::Point> lastLocation_;
};

// A screen that stays as it is, with the pointer in its middle: the dry run touches no
// desktop.
class StillScreen final : public garvish::PointerScreen {
public:
    // Half of the 1920 by 1080 frame below; the two must be changed together to keep the pointer
    // in the middle.
    garvish::Result<garvish::Point> mouseLocation() override { return garvish::Point{960, 540}; }
    garvish::Result<garvish::Rect> mainScreenFrame() override {
        return garvish::Rect{{0, 0}, {1920, 1080}};
    }
    garvish::Result<std::uint32_t> pressedMouseButtons() override { return std::uint32_t{0}; }
};

// The player's simulated time as a clock, for the double clicks of mouse buttons.
class PlayerClock final : public garvish::Clock {
public:
    explicit PlayerClock(const garvish::TimelinePlayer* const& player) : player_(player) {}
    // The hour keeps simulated time 0 apart from a default TimePoint. At 250 ms this answers one
    // hour and 250 ms, and it moves only when the player's time does.
    TimePoint now() const override {
        return TimePoint(std::chrono::hours(1)) +
               std::chrono::milliseconds(player_ ? player_->nowMs() : 0);
    }

private:
    const garvish::TimelinePlayer* const& player_;
};

// Reads the device, the timeline and all the mappings before the engine starts, so a refused input
// ends the command before any event is printed.
int play(const std::vector<std::string>& args) {
    garvish::tool::DeviceSource device;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        bool bad = false;
        // On a match this also moves i past the option's value, so the value is not taken for a
        // file name.
        if (garvish::tool::takeIdentityOption(args, i, device, kCommand, bad)) {
            if (bad) return 2;
        } else if (args[i].starts_with("--")) {
            return failed("unexpected argument '" + args[i] + "'");
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() < 3)
        return failed(
            "usage: garvish-tool play DESCRIPTOR TIMELINE FILE.garvish... "
            "[--vendor N] [--product N] [--name TEXT]");
    device.source = positional[0];
    auto built = garvish::tool::deviceFromSource(device, kCommand);
    if (!built) return failed(device.source + ": " + built.error().localizedDescription);

    const auto timelineText = garvish::readWholeFile(positional[1], kMaxTimelineFile);
    if (!timelineText) return failed(timelineText.error().localizedDescription);
    const auto steps = garvish::parseTimeline(std::string_view(
        reinterpret_cast<const char*>(timelineText->data()), timelineText->size()));
    if (!steps) return failed(positional[1] + ": " + steps.error().localizedDescription);

    std::vector<std::shared_ptr<garvish::GXMapping>> mappings;
    for (std::size_t i = 2; i < positional.size(); ++i) {
        // Called without a list for dropped entries, so those left out go unmentioned here;
        // check-mapping lists them. One refused file stops the whole run. The order of the
        // arguments becomes the order of the list.
        auto mapping = garvish::GXMapping::mappingWithContentsOfURL(positional[i]);
        if (!mapping) return failed(positional[i] + ": " + mapping.error().localizedDescription);
        mappings.push_back(*mapping);
    }

    // The poster and the clock keep references to this variable, so it is declared before them and
    // filled in once the player exists.
    const garvish::TimelinePlayer* player = nullptr;
    auto poster = std::make_shared<PrintingEventPoster>(player);
    const PlayerClock clock(player);
    // Declared before the player and therefore destroyed after it, so the output context stays in
    // place for the player's whole life.
    const garvish::ScopedOutputContext context(std::make_shared<garvish::OutputContext>(
        poster, std::make_shared<StillScreen>(), nullptr, clock));
    garvish::TimelinePlayer running(*built, mappings, [&](const std::string& name) {
        poster->line("mapping " + garvish::escapeControlCharacters(name));
    });
    // From here on the lines and the clock carry simulated time. This has to come before play(),
    // or every line would be stamped @0.
    player = &running;
    const auto played = running.play(*steps);
    // Flushed before the error is written to stderr, so a run that fails midway shows the lines it
    // produced first and the reason after them.
    std::fflush(stdout);
    if (!played) return failed(positional[1] + ": " + played.error().localizedDescription);
    return 0;
}

const garvish::tool::CommandRegistration registration{
    {"play",
     "play DESCRIPTOR TIMELINE FILE.garvish... [--vendor N] [--product N] [--name TEXT]  dry "
     "run of mappings: feed a timeline of input values to the engine on a simulated clock and "
     "print what it posts",
     play}};

}  // namespace
