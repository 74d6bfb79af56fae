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

// Whether a window-modal dialog (a file dialog, an alert, an error) is up on `window`.
inline bool hasWindowModalDialog(const QWidget* window) {
    if (!window) return false;
    for (const QWidget* child : window->findChildren<QWidget*>()) {
        if (child->isWindow() && child->isVisible() && child->windowModality() != Qt::NonModal)
            return true;
    }
    return false;
}

// Shows `window` in front of the others, out of the taskbar if it was minimized, and gives
// it the keyboard.
inline void showAndRaise(QWidget* window) {
    if (!window) return;
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

// The visible user windows other than `except`.
inline QList<QWidget*> otherVisibleUserWindows(const QWidget* except) {
    QList<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget != except && widget->isVisible() && isUserWindow(widget)) windows << widget;
    return windows;
}

}  // namespace garvish
