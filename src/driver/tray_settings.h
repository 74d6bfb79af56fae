#pragma once

#include "foundation/user_defaults.h"

namespace garvish {

// The two tray settings of the controller's window and the rule they make together: "Show
// the tray item" and "Keep running in the tray without a window". The one place that knows
// their keys; the driver's panel, its window and the application's start all go through it.
class TraySettings {
public:
    static inline constexpr const char* kTrayItemKey = "menuBarMenu";
    static inline constexpr const char* kTrayOnlyKey = "hideDockIcon";

    explicit TraySettings(UserDefaults& defaults) : defaults_(defaults) {}

    // "Show the tray item".
    bool trayItemShown() const { return defaults_.boolForKey(kTrayItemKey); }
    // Whether that choice was ever stored (a first start stores it).
    bool trayItemChosen() const { return defaults_.objectForKey(kTrayItemKey).has_value(); }
    void setTrayItemShown(bool shown) { defaults_.setObjectForKey(kTrayItemKey, shown); }

    // "Keep running in the tray without a window", as the user chose it.
    bool trayOnlyChosen() const { return defaults_.boolForKey(kTrayOnlyKey); }
    void setTrayOnlyChosen(bool chosen) { defaults_.setObjectForKey(kTrayOnlyKey, chosen); }

    // Whether the application starts with no window at all: the user chose it, the tray item
    // is on, and the desktop shows a tray to reach the application by. The user is never
    // left with neither a window nor a tray item.
    bool startsInTrayOnly(bool trayAvailable) const {
        return trayOnlyChosen() && trayItemShown() && trayAvailable;
    }

private:
    UserDefaults& defaults_;
};

}  // namespace garvish
