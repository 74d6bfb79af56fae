#pragma once

#include "foundation/notification_center.h"
#include "platform/application_activity.h"

namespace garvish {

// An application whose activity a test switches, announcing each change as the real
// application layer does.
class FakeApplicationActivity final : public ApplicationActivity {
public:
    explicit FakeApplicationActivity(NotificationCenter& center) : center_(center) {}

    bool isActive() const override { return active_; }

    void setActive(bool active) {
        if (active == active_) return;
        active_ = active;
        center_.post(active ? kApplicationDidBecomeActiveNotification
                            : kApplicationDidResignActiveNotification,
                     this);
    }

private:
    NotificationCenter& center_;
    bool active_ = false;
};

}  // namespace garvish
