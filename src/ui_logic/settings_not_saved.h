#pragma once

#include <functional>

#include "foundation/error.h"
#include "foundation/user_defaults.h"

namespace garvish {

// The error the window shows when the settings cannot be written: what failed (it names the
// file or its folder), that changes last only until garvish ends, and what to do.
Error settingsNotSavedError(const Error& why);

// Has `present` show settingsNotSavedError the first time a change of `defaults` cannot be
// written; later failures are only logged, as every one is.
void tellWhenSettingsAreNotSaved(UserDefaults& defaults,
                                 std::function<void(const Error&)> present);

}  // namespace garvish
