#pragma once

namespace garvish {

// Names posted on the notification center when the application comes to the front or
// leaves it (the object is the ApplicationActivity).
inline constexpr const char* kApplicationDidBecomeActiveNotification =
    "Garvish.ApplicationDidBecomeActive";
inline constexpr const char* kApplicationDidResignActiveNotification =
    "Garvish.ApplicationDidResignActive";

// Whether the mapper's own window is the active one. While it is, controller input selects
// inputs in the window instead of driving the outputs.
class ApplicationActivity {
public:
    virtual ~ApplicationActivity() = default;
    virtual bool isActive() const = 0;
};

// A process without windows is never in front.
class HeadlessApplicationActivity final : public ApplicationActivity {
public:
    bool isActive() const override { return false; }
};

}  // namespace garvish
