#include "linux_app/switch_logging_workspace.h"

#include "foundation/log.h"

namespace garvish {

void SwitchLoggingWorkspace::setActivationHandler(ActivationHandler handler) {
    if (!handler) {
        inner_->setActivationHandler(nullptr);
        return;
    }
    inner_->setActivationHandler(
        [this, handler = std::move(handler)](const RunningApplication& application) {
            handler(application);
            logInfo(describeSwitch(application, currentMappingName_()));
        });
}

std::string SwitchLoggingWorkspace::describeSwitch(const RunningApplication& application,
                                                   const std::string& mappingName) {
    std::string identifier;
    if (application.bundleIdentifier && !application.bundleIdentifier->empty())
        identifier = *application.bundleIdentifier;
    else if (application.localizedName && !application.localizedName->empty())
        identifier = *application.localizedName;
    else
        identifier = "(unknown)";
    std::string line = "Application in front: " + identifier;
    if (application.processIdentifier > 0)
        line += " (process " + std::to_string(application.processIdentifier) + ")";
    line += "; mapping \"" + mappingName + "\".";
    return line;
}

}  // namespace garvish
