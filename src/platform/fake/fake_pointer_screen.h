#pragma once

#include <cstdint>

#include "platform/pointer_screen.h"

namespace garvish {

// A desktop whose pointer, screens and held buttons a test sets; with `setConnected(false)`
// every question answers the "no display" error a desktop-less session gives.
class FakePointerScreen final : public PointerScreen {
public:
    Result<Point> mouseLocation() override {
        if (!connected_) return noDisplay();
        return location_;
    }
    Result<Rect> mainScreenFrame() override {
        if (!connected_) return noDisplay();
        return mainScreen_;
    }
    Result<std::uint32_t> pressedMouseButtons() override {
        if (!connected_) return noDisplay();
        return buttons_;
    }

    void setLocation(Point location) { location_ = location; }
    void setMainScreen(Size size) { mainScreen_ = Rect{{0, 0}, size}; }
    void setPressedButtons(std::uint32_t mask) { buttons_ = mask; }
    void setConnected(bool connected) { connected_ = connected; }

private:
    static Error noDisplay() {
        return Error::errorWithDomainCodeDescription("Garvish.X11", 1, "cannot open display");
    }

    bool connected_ = true;
    Point location_;
    Rect mainScreen_{{0, 0}, {1920, 1080}};
    std::uint32_t buttons_ = 0;
};

}  // namespace garvish
