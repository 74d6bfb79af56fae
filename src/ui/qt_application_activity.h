#pragma once

#include <QObject>

#include "foundation/notification_center.h"
#include "platform/application_activity.h"

namespace garvish {

// The application is active while one of its windows has the keyboard focus (Qt's
// application state); each change is announced on the notification center.
class QtApplicationActivity final : public QObject, public ApplicationActivity {
    Q_OBJECT
public:
    explicit QtApplicationActivity(NotificationCenter& center, QObject* parent = nullptr);
    bool isActive() const override;

private:
    NotificationCenter& center_;
    bool active_;
};

}  // namespace garvish
