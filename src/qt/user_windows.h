#pragma once

// The windows a user sees and closes: not menus, tooltips or popups, and not the small
// windows an XEmbed tray embeds for each tray item (the window manager never manages
// them, and hiding one takes the item off the tray).

#include <QApplication>
#include <QMenu>
#include <QWidget>

namespace garvish {

inline bool isUserWindow(const QWidget* widget) {
    if (!widget->isWindow() || qobject_cast<const QMenu*>(widget)) return false;
    if (widget->windowFlags().testFlag(Qt::BypassWindowManagerHint)) return false;
    switch (widget->windowType()) {
        case Qt::Popup:
        case Qt::ToolTip:
        case Qt::SplashScreen:
        case Qt::Desktop:
            return false;
        default:
            return true;
    }
}

// The visible user windows other than `except`.
inline QList<QWidget*> otherVisibleUserWindows(const QWidget* except) {
    QList<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget != except && widget->isVisible() && isUserWindow(widget)) windows << widget;
    return windows;
}

}  // namespace garvish
