/*
 * Rewords a failed settings write for the user and registers the handler that presents it.
 */
#include "ui_logic/settings_not_saved.h"

#include "foundation/localized_strings.h"

namespace garvish {

Error settingsNotSavedError(const Error& why) {
    // Domain and code stay those of the original failure; only the text changes.
    return Error{why.domain, why.code,
                 localizedFormat("Garvish cannot save its settings: %@. Mappings you import or "
                                 "change are kept only until garvish ends. Make the settings "
                                 "file and its folder yours and writable (or move the file "
                                 "away), then start garvish again.",
                                 why.localizedDescription)};
}

void tellWhenSettingsAreNotSaved(UserDefaults& defaults,
                                 std::function<void(const Error&)> present) {
    // The handler owns `present`, so whatever that captures must stay valid as long as the handler
    // does.
    defaults.setWriteFailureHandler(
        [present = std::move(present)](const Error& why) { present(settingsNotSavedError(why)); });
}

}  // namespace garvish
