#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/workspace.h"

namespace garvish {

// Passes a workspace through and logs one line each time another application comes to the
// front, after the mapping has been chosen for it: the application's identifier (and its
// game's title) and the mapping now in effect. What a user without windows reads to see switching
// work.
class SwitchLoggingWorkspace final : public Workspace {
public:
    using MappingName = std::function<std::string()>;

    SwitchLoggingWorkspace(std::shared_ptr<Workspace> inner, MappingName currentMappingName)
        : inner_(std::move(inner)), currentMappingName_(std::move(currentMappingName)) {}

    std::optional<RunningApplication> frontmostApplication() override {
        return inner_->frontmostApplication();
    }
    std::vector<WindowDescription> onScreenWindows() override { return inner_->onScreenWindows(); }
    void setActivationHandler(ActivationHandler handler) override;

    // The line for one switch.
    static std::string describeSwitch(const RunningApplication& application,
                                      const std::string& mappingName);

private:
    std::shared_ptr<Workspace> inner_;
    MappingName currentMappingName_;
};

}  // namespace garvish
