#pragma once

#include <memory>

#include "foundation/run_loop.h"
#include "platform/linux/desktop/workspace_backend_choice.h"
#include "platform/workspace.h"

namespace garvish {

// The workspace that follows the application in front in this session, and why this one.
struct SessionWorkspace {
    std::shared_ptr<Workspace> workspace;  // null when nothing can follow it
    WorkspaceBackendChoice choice;
};

// Asks the session what it offers (the X server, the Wayland compositor's globals, the
// desktop's D-Bus services), picks the backend and opens it. The caller logs
// `choice.explanation`.
SessionWorkspace openSessionWorkspace(
    RunLoop& loop, const SessionEnvironment& session = SessionEnvironment::fromProcess());

}  // namespace garvish
