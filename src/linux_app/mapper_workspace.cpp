/*
 * Layers Steam game titles over the workspace of the desktop session before the mapper gets it.
 */
#include "linux_app/mapper_workspace.h"

#include "platform/game_title_workspace.h"
#include "platform/linux/desktop/steam_library.h"

namespace garvish {

std::shared_ptr<Workspace> withSteamGameTitles(std::shared_ptr<Workspace> workspace) {
    // A wrapper around null would itself be non-null, and a caller testing for a missing workspace
    // would miss it.
    if (!workspace) return nullptr;
    return std::make_shared<GameTitleWorkspace>(
        std::move(workspace), std::make_shared<SteamLibrary>(SteamLibrary::rootsOfThisUser()));
}

SessionWorkspace openMapperWorkspace(RunLoop& loop) {
    SessionWorkspace session = openSessionWorkspace(loop);
    // Only the workspace is replaced; whatever else the session carries is returned untouched.
    session.workspace = withSteamGameTitles(std::move(session.workspace));
    return session;
}

}  // namespace garvish
