#pragma once

#include <memory>

#include "foundation/run_loop.h"
#include "platform/linux/desktop/session_workspace.h"
#include "platform/workspace.h"

namespace garvish {

// `workspace` with the Steam game of each application named by its title, from the Steam
// installations in the user's home; null stays null.
std::shared_ptr<Workspace> withSteamGameTitles(std::shared_ptr<Workspace> workspace);

// The workspace the mapper follows, headless or with windows: the session's, as
// openSessionWorkspace picks it, with Steam games named.
SessionWorkspace openMapperWorkspace(RunLoop& loop);

}  // namespace garvish
