/*
 * Reduces Qt's application state to active or not, and posts a notification on the center when
 * that answer flips.
 */
#include "ui/qt_application_activity.h"

#include <QGuiApplication>

namespace garvish {

QtApplicationActivity::QtApplicationActivity(NotificationCenter& center, QObject* parent)
    : QObject(parent), center_(center), active_(isActive()) {
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState) {
        const bool active = isActive();
        // Qt also has states such as inactive and hidden; a move between two of those leaves the
        // answer false and posts nothing.
        if (active == active_) return;
        active_ = active;
        center_.post(active ? kApplicationDidBecomeActiveNotification
                            : kApplicationDidResignActiveNotification,
                     static_cast<const ApplicationActivity*>(this));
    });
}

bool QtApplicationActivity::isActive() const {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

}  // namespace garvish
