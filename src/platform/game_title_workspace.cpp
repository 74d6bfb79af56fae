/*
 * Wraps another workspace so that the front application and each announced activation get their
 * game title from one shared lookup.
 */
#include "platform/game_title_workspace.h"

namespace garvish {

std::optional<RunningApplication> GameTitleWorkspace::frontmostApplication() {
    std::optional<RunningApplication> application = inner_->frontmostApplication();
    if (!application) return std::nullopt;
    return withGameTitle(std::move(*application));
}

void GameTitleWorkspace::setActivationHandler(ActivationHandler handler) {
    // Passed on as empty: wrapped in the lambda below, it would look set to the inner workspace.
    if (!handler) {
        inner_->setActivationHandler(nullptr);
        return;
    }
    inner_->setActivationHandler(
        [this, handler = std::move(handler)](const RunningApplication& application) {
            handler(withGameTitle(application));
        });
}

RunningApplication GameTitleWorkspace::withGameTitle(RunningApplication application) const {
    // Replaces any earlier title, with none for an unknown game.
    application.gameTitle = library_->gameTitle(application);
    return application;
}

}  // namespace garvish
