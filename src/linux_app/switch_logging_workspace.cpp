/*
 * Slips a logging step between a workspace and whoever handles its application switches. The
 * wrapped handler runs first and the mapping's name is asked for afterwards, so the line shows the
 * outcome of the switch.
 */
#include "linux_app/switch_logging_workspace.h"

#include "foundation/log.h"

namespace garvish {

void SwitchLoggingWorkspace::setActivationHandler(ActivationHandler handler) {
    // An empty handler is passed on as empty; wrapped in the lambda below, it would look set and
    // be called.
    if (!handler) {
        inner_->setActivationHandler(nullptr);
        return;
    }
    // The lambda keeps `this`, so the wrapper must live as long as the inner workspace may call
    // it.
    inner_->setActivationHandler(
        [this, handler = std::move(handler)](const RunningApplication& application) {
            handler(application);
            logInfo(describeSwitch(application, currentMappingName_()));
        });
}

// Empty strings count as missing, and a process id of 0 or less is left out. Identifier "editor",
// title "Chess", process 42 and mapping "Web" give: Application in front: editor (game "Chess",
// process 42); mapping "Web".
std::string SwitchLoggingWorkspace::describeSwitch(const RunningApplication& application,
                                                   const std::string& mappingName) {
    std::string identifier;
    if (application.bundleIdentifier && !application.bundleIdentifier->empty())
        identifier = *application.bundleIdentifier;
    else if (application.localizedName && !application.localizedName->empty())
        identifier = *application.localizedName;
    else
        identifier = "(unknown)";
    std::string details;
    if (application.gameTitle && !application.gameTitle->empty())
        details = "game \"" + *application.gameTitle + "\"";
    if (application.processIdentifier > 0)
        details += (details.empty() ? "process " : ", process ") +
                   std::to_string(application.processIdentifier);
    std::string line = "Application in front: " + identifier;
    if (!details.empty()) line += " (" + details + ")";
    line += "; mapping \"" + mappingName + "\".";
    return line;
}

}  // namespace garvish
