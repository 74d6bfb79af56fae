#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/pointer_overlay.h"

namespace garvish {

// A desktop for the pointer marker in tests: the test moves the pointer, the fake window
// records what it was asked, in order, into a log the test reads.
class FakePointerOverlay final : public PointerOverlayBackend {
public:
    struct WindowState {
        Size size;
        Point origin;
        bool visible = false;
        int moves = 0;
        // "move x y", "front", "close", in the order asked.
        std::vector<std::string> calls;
    };

    // The next `count` attempts to make a motion source (or a window) fail.
    int failingSources = 0;
    int failingWindows = 0;

    int sourcesMade = 0;
    int windowsMade = 0;
    std::vector<OverlayPicture> pictures;
    std::shared_ptr<WindowState> window = std::make_shared<WindowState>();

    // The user moves the pointer: while a source follows, it reports the motion.
    void movePointer(Point to) {
        pointer_->location = to;
        if (pointer_->following && pointer_->onMotion) pointer_->onMotion(to);
    }
    void setPointerWithoutMotion(Point to) { pointer_->location = to; }
    bool following() const { return pointer_->following; }

    Result<std::unique_ptr<PointerMotionSource>> makeMotionSource(
        PointerMotionSource::MotionHandler onMotion) override {
        if (failingSources > 0) {
            --failingSources;
            return Error{"Garvish.X11", 1, "no X display"};
        }
        ++sourcesMade;
        pointer_->onMotion = std::move(onMotion);
        return std::unique_ptr<PointerMotionSource>(new Source(pointer_));
    }

    Result<std::unique_ptr<OverlayWindow>> makeOverlayWindow(
        const OverlayPicture& picture) override {
        if (failingWindows > 0) {
            --failingWindows;
            return Error{"Garvish.X11", 1, "no X display"};
        }
        ++windowsMade;
        pictures.push_back(picture);
        window->size = picture.size;
        return std::unique_ptr<OverlayWindow>(new Window(window));
    }

private:
    struct Pointer {
        Point location;
        bool following = false;
        PointerMotionSource::MotionHandler onMotion;
    };

    class Source final : public PointerMotionSource {
    public:
        explicit Source(std::shared_ptr<Pointer> pointer) : pointer_(std::move(pointer)) {}
        ~Source() override {
            pointer_->following = false;
            pointer_->onMotion = nullptr;
        }
        void setFollowing(bool following) override { pointer_->following = following; }
        bool isFollowing() const override { return pointer_->following; }
        Result<Point> pointerLocation() override { return pointer_->location; }

    private:
        std::shared_ptr<Pointer> pointer_;
    };

    class Window final : public OverlayWindow {
    public:
        explicit Window(std::shared_ptr<WindowState> state) : state_(std::move(state)) {}
        Size size() const override { return state_->size; }
        void moveTo(Point origin) override {
            state_->origin = origin;
            ++state_->moves;
            state_->calls.push_back("move " + std::to_string(origin.x) + " " +
                                    std::to_string(origin.y));
        }
        void orderFront() override {
            state_->visible = true;
            state_->calls.push_back("front");
        }
        void close() override {
            state_->visible = false;
            state_->calls.push_back("close");
        }

    private:
        std::shared_ptr<WindowState> state_;
    };

    std::shared_ptr<Pointer> pointer_ = std::make_shared<Pointer>();
};

}  // namespace garvish
