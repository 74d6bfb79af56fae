#pragma once

// Windows that fit the screen they open on: their content scrolls where the screen is too
// small for it (a netbook, twice the scale), and they open whole on the screen's free area.

#include <QFrame>
#include <algorithm>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>

namespace garvish {

// Room for the window manager's frame and title bar around a window's own area.
inline constexpr int kFrameAllowanceWidth = 16;
inline constexpr int kFrameAllowanceHeight = 48;

// Where a window that would like `wanted` goes on the free area `available` of its screen:
// the rectangle's size is the window's own area, no larger than the free area leaves room
// for once the frame is added; its top left corner is where the frame's goes (as
// QWidget::move takes it), so that the framed window is centred in the free area.
inline QRect windowPlacement(QSize wanted, QRect available) {
    const QSize frame(kFrameAllowanceWidth, kFrameAllowanceHeight);
    const QSize size = wanted.boundedTo((available.size() - frame).expandedTo(QSize(1, 1)));
    QRect framed(QPoint(0, 0), size + frame);
    framed.moveCenter(available.center());
    framed.moveTopLeft(QPoint(std::max(framed.left(), available.left()),
                              std::max(framed.top(), available.top())));
    return QRect(framed.topLeft(), size);
}

// Puts `content` in a frameless scroll area that shows scroll bars only where the window
// is smaller than the content.
inline QScrollArea* scrollableContent(QWidget* content) {
    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("scrollableContent"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    // Not a stop of its own for the keyboard: Tab goes to the controls, and the area
    // scrolls to show the one that has the focus.
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidget(content);
    return area;
}

// Sizes and moves `window` (not yet shown) to fit its screen, wanting `wanted`.
inline void placeOnScreen(QWidget* window, QSize wanted) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect placed = windowPlacement(wanted, screen->availableGeometry());
    window->resize(placed.size());
    window->move(placed.topLeft());
}

}  // namespace garvish
