/*
 * Passes the input engine's reports on to the window: devices and watching to the device view,
 * errors to a callback, and inputs to the tree, the binding callback and the output view. Only
 * inputs are held back, through pendingInput_ and the single-shot timer inputFrame_, which
 * showPendingInput() starts again after each input it shows.
 */
#include "ui/engine_reports_view.h"

#include <QScreen>
#include <algorithm>

#include "ui/device_view_controller.h"
#include "ui/main_window.h"
#include "ui/output_view_controller.h"

namespace garvish {

EngineReportsView::EngineReportsView(
    GXMainWindow& window, std::function<void(const Error&)> presentError,
    std::function<void(const std::shared_ptr<GXInputPathElement>&)> showBinding)
    : window_(window),
      presentError_(std::move(presentError)),
      showBinding_(std::move(showBinding)) {
    inputFrame_.setSingleShot(true);
    // The timer is its own context object, so the connection ends with it.
    QObject::connect(&inputFrame_, &QTimer::timeout, &inputFrame_, [this] { showPendingInput(); });
}

void EngineReportsView::inputControllerDidAddDevice(GXInputController& controller,
                                                    const std::shared_ptr<GXDevice>& device) {
    // The new device is taken to be the last in the list, so this must run after it was appended:
    // with three devices its index is 2.
    window_.deviceView()->addedDeviceAtIndex(
        device, static_cast<std::uint64_t>(controller.devices().size() - 1));
}

void EngineReportsView::inputControllerDidRemoveDeviceAtIndex(GXInputController&,
                                                              std::int64_t index) {
    window_.deviceView()->removedDeviceAtIndex(static_cast<std::uint64_t>(index));
}

void EngineReportsView::inputControllerDidInput(GXInputController&,
                                                const std::shared_ptr<GXInput>& node) {
    // The first input shows at once; those that follow within the same frame wait for it to
    // end, and only the newest of them shows. A held stick thus costs one repaint a frame.
    pendingInput_ = node;
    if (!inputFrame_.isActive()) showPendingInput();
}

void EngineReportsView::showPendingInput() {
    const std::shared_ptr<GXInput> node = pendingInput_.lock();
    // Cleared first, so a frame without a new input ends here, the timer stays stopped and the
    // next input shows at once.
    pendingInput_.reset();
    if (!node) return;
    window_.deviceView()->expandAndSelectItem(node);
    showBinding_(node);
    window_.outputView()->focusKey();
    const QScreen* screen = window_.screen();
    const double hz = screen && screen->refreshRate() >= 1.0 ? screen->refreshRate() : 60.0;
    // At 60 Hz this waits 16 ms (16.67 cut down); a rate above 1000 Hz would give 0, hence the
    // minimum of 1.
    inputFrame_.start(std::max(1, static_cast<int>(1000.0 / hz)));
}

void EngineReportsView::inputControllerDidStartHID(GXInputController&) {
    window_.deviceView()->hidStarted();
}

void EngineReportsView::inputControllerDidStopHID(GXInputController&) {
    pendingInput_.reset();  // its pad is gone with the others
    window_.deviceView()->hidStopped();
}

void EngineReportsView::inputControllerDidError(GXInputController&, const Error& error) {
    presentError_(error);
}

}  // namespace garvish
