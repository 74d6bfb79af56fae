/*
 * Keeps the engine's mapping in step with the application in front while simulation runs. The
 * started and stopped notifications install and remove one activation handler on the workspace,
 * and destruction removes it too. chooseForFrontmostApplication() serves the application that is
 * already in front, for which no activation arrives.
 */
#include "engine/automatic_mapping_switch.h"

namespace garvish {

GXAutomaticMappingSwitch::GXAutomaticMappingSwitch(std::shared_ptr<GXInputController> engine,
                                                   std::shared_ptr<Workspace> workspace,
                                                   NotificationCenter& center)
    : engine_(engine), workspace_(std::move(workspace)) {
    started_ = center.addObserver(kEventSimulationStartedNotification, engine.get(),
                                  [this](const Notification&) { follow(true); });
    stopped_ = center.addObserver(kEventSimulationStoppedNotification, engine.get(),
                                  [this](const Notification&) { follow(false); });
    // The engine may already be simulating, and its started notification would then have been
    // missed. The engine passed in must not be null.
    follow(engine->simulatingEvents());
}

GXAutomaticMappingSwitch::~GXAutomaticMappingSwitch() { follow(false); }

void GXAutomaticMappingSwitch::follow(bool following) {
    if (!workspace_) return;
    if (!following) {
        workspace_->setActivationHandler(nullptr);
        return;
    }
    // The workspace keeps the handler, so a shared pointer in it would prolong the engine's life.
    std::weak_ptr<GXInputController> weak = engine_;
    workspace_->setActivationHandler([weak](const RunningApplication& application) {
        if (auto engine = weak.lock()) engine->mappingList().activateMappingForProcess(application);
    });
}

void GXAutomaticMappingSwitch::chooseForFrontmostApplication() {
    auto engine = engine_.lock();
    if (!engine || !workspace_ || !engine->simulatingEvents()) return;
    if (auto application = workspace_->frontmostApplication())
        engine->mappingList().activateMappingForProcess(*application);
}

}  // namespace garvish
