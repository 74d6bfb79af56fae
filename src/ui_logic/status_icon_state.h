#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "foundation/run_loop.h"

namespace garvish {

// The two images of the mapper's tray item, by name.
inline constexpr const char* kStatusMenuIconImage = "Status Menu Icon";
inline constexpr const char* kStatusMenuIconDisabledImage = "Status Menu Icon Disabled";

// The tray item that shows the images.
class StatusIconView {
public:
    virtual ~StatusIconView() = default;
    virtual void setImage(const std::string& imageName) = 0;
};

// The image of the mapper's tray item: whether event simulation is on, and a blink when the
// mapping changes while the window is hidden (four toggles 0.2 s apart: two blinks).
class StatusIconState {
public:
    static constexpr int kFlashCount = 4;
    static constexpr std::chrono::milliseconds kFlashInterval{200};

    StatusIconState(std::shared_ptr<StatusIconView> view, RunLoop& loop);
    ~StatusIconState();
    StatusIconState(const StatusIconState&) = delete;
    StatusIconState& operator=(const StatusIconState&) = delete;

    // The image at launch: simulation off.
    void createStatusItem();
    void eventSimulationStarted();
    void eventSimulationStopped();
    // mappingDidChange: blinks only while the main window is hidden.
    void mappingDidChange(bool mainWindowVisible);
    // flashStatusItem: toggles the image once.
    void flashStatusItem();

    const std::string& imageName() const { return image_; }
    bool simulating() const { return simulating_; }

private:
    void show(const std::string& imageName);
    const char* restingImage() const;

    std::shared_ptr<StatusIconView> view_;
    RunLoop& loop_;
    std::string image_;
    bool simulating_ = false;
    std::vector<RunLoop::TimerId> timers_;
};

}  // namespace garvish
