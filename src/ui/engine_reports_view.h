#pragma once

#include <QTimer>
#include <functional>
#include <memory>

#include "engine/gx_input_controller.h"

namespace garvish {

class GXMainWindow;

// What the engine reports, shown in the main window: pads coming and going in the input
// tree, the input a pad touches (opened, selected and its binding shown, at most once a
// frame), the HID manager starting and stopping; errors go to `presentError`.
class EngineReportsView final : public GXInputControllerDelegate {
public:
    EngineReportsView(GXMainWindow& window, std::function<void(const Error&)> presentError,
                      std::function<void(const std::shared_ptr<GXInputPathElement>&)> showBinding);

    void inputControllerDidAddDevice(GXInputController& controller,
                                     const std::shared_ptr<GXDevice>& device) override;
    void inputControllerDidRemoveDeviceAtIndex(GXInputController& controller,
                                               std::int64_t index) override;
    void inputControllerDidInput(GXInputController& controller,
                                 const std::shared_ptr<GXInput>& node) override;
    void inputControllerDidStartHID(GXInputController& controller) override;
    void inputControllerDidStopHID(GXInputController& controller) override;
    void inputControllerDidError(GXInputController& controller, const Error& error) override;

private:
    void showPendingInput();

    GXMainWindow& window_;
    std::function<void(const Error&)> presentError_;
    std::function<void(const std::shared_ptr<GXInputPathElement>&)> showBinding_;
    // A pad sends values far faster than a display shows frames: the newest input waits
    // here while the last one shown is less than a frame old.
    std::weak_ptr<GXInput> pendingInput_;
    QTimer inputFrame_;
};

}  // namespace garvish
