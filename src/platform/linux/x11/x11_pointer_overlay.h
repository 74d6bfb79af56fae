#pragma once

#include <memory>
#include <optional>
#include <string>

#include "foundation/run_loop.h"
#include "platform/pointer_overlay.h"

namespace garvish {

// The pointer marker on X11 (also XWayland). Motion comes as XInput 2 raw motion events on
// the root window, which keep coming while another client grabs the pointer (a drag with
// any button); the position is then read with XQueryPointer. The connection's fd is watched
// on the run loop and is only readable when something happened, so a still pointer costs
// nothing. The window is override-redirect and takes no input (an empty input shape). Where
// a compositing manager runs (an owner of _NET_WM_CM_Sn) it is a 32-bit window with real
// translucency; without one it is a shaped window cut to the picture, so it never shows a
// square. It changes between the two when a compositing manager starts or stops.
class X11PointerOverlay final : public PointerOverlayBackend {
public:
    // `displayName` as for XOpenDisplay: nothing means $DISPLAY. The display is opened on
    // first use; without one both makers answer an error that says why.
    explicit X11PointerOverlay(RunLoop& loop, std::optional<std::string> displayName = {});
    ~X11PointerOverlay() override;

    Result<std::unique_ptr<PointerMotionSource>> makeMotionSource(
        PointerMotionSource::MotionHandler onMotion) override;
    Result<std::unique_ptr<OverlayWindow>> makeOverlayWindow(
        const OverlayPicture& picture) override;

    struct Connection;

private:
    Result<std::shared_ptr<Connection>> connection();

    RunLoop& loop_;
    std::optional<std::string> displayName_;
    std::shared_ptr<Connection> connection_;
};

}  // namespace garvish
