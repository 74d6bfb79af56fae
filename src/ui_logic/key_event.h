#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace garvish {

// The modifier keys held with a key, by their Linux names: Super is the command key,
// Alt the option key.
struct KeyModifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool super = false;

    bool any() const { return shift || control || alt || super; }
    bool commandOrOption() const { return super || alt; }
};

// A key event as the window system delivers it, with nothing of the toolkit in it.
struct KeyEventInfo {
    // The window system's key code: the Linux key code + 8 on X11 and Wayland; 0 when the
    // event does not say (synthetic events).
    std::uint32_t nativeScanCode = 0;
    // The text the key typed (UTF-8); it depends on the keyboard layout, so it only serves
    // when there is no scan code.
    std::string text;
    // For a press: the modifiers held with the key. For a release: those still held after it.
    KeyModifiers modifiers;
    bool autoRepeat = false;
};

// The virtual key code of the key's position: from the scan code through the key table,
// or, when the scan code is 0, from the typed character as a US keyboard places it.
// Nothing for a key that no virtual key code stands for.
std::optional<std::uint16_t> virtualKeyCodeForKeyEvent(const KeyEventInfo& event);

// Whether the virtual key code is one of the eight modifier keys (left and right command,
// shift, option and control), which are captured on release only.
bool isModifierKeyCode(std::uint16_t virtualKeyCode);

}  // namespace garvish
