#pragma once

#include <memory>

#include "platform/game_library.h"
#include "platform/workspace.h"

namespace garvish {

// Passes a workspace through and fills in each application's game title from a game library,
// so that the mapper can choose a mapping by the title the player knows the game by.
class GameTitleWorkspace final : public Workspace {
public:
    GameTitleWorkspace(std::shared_ptr<Workspace> inner, std::shared_ptr<GameLibrary> library)
        : inner_(std::move(inner)), library_(std::move(library)) {}

    std::optional<RunningApplication> frontmostApplication() override;
    std::vector<WindowDescription> onScreenWindows() override { return inner_->onScreenWindows(); }
    void setActivationHandler(ActivationHandler handler) override;

private:
    RunningApplication withGameTitle(RunningApplication application) const;

    std::shared_ptr<Workspace> inner_;
    std::shared_ptr<GameLibrary> library_;
};

}  // namespace garvish
