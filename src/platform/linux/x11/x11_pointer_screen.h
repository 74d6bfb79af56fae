#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/pointer_screen.h"

namespace garvish {

// The pointer and the screens of the X11 desktop (also an XWayland one). The main screen is
// RandR's primary output, or the first active one, or the whole root window when RandR
// says nothing. The display is opened on first use; without one every answer is an error
// (domain "Garvish.X11") that says why.
class X11PointerScreen final : public PointerScreen {
public:
    // `displayName` as for XOpenDisplay: nothing means $DISPLAY.
    explicit X11PointerScreen(std::optional<std::string> displayName = std::nullopt);
    ~X11PointerScreen() override;

    Result<Point> mouseLocation() override;
    Result<Rect> mainScreenFrame() override;
    Result<std::uint32_t> pressedMouseButtons() override;

private:
    struct Connection;
    Connection* connection();

    std::optional<std::string> displayName_;
    std::unique_ptr<Connection> connection_;
    std::optional<Error> openError_;
};

}  // namespace garvish
