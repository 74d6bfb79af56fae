#pragma once

#include <QMessageBox>
#include <QPointer>
#include <functional>

#include "ui_logic/sheet_queue.h"

namespace garvish {

// The main window as the sheet queue sees it. Error sheets are its own: a window-modal
// message box opened without a nested event loop, the reason in words where the description
// alone leaves the user guessing; its end hands the queue the next sheet once the box has
// left the window.
class QtSheetPresenter final : public SheetPresenter {
public:
    // `activate` brings the application and its main window to the front; none: the
    // window is shown and raised.
    explicit QtSheetPresenter(QWidget* window, std::function<void()> activate = {})
        : window_(window), activate_(std::move(activate)) {}
    // The queue told when a sheet ends; set once the queue exists.
    void setQueue(SheetQueue* queue) { queue_ = queue; }

    bool hasAttachedSheet() const override;
    void activateAndShowMainWindow() override;
    void presentErrorSheet(const Error& error) override;
    // The sheet on screen, if any.
    QMessageBox* errorSheet() const { return sheet_; }

private:
    QPointer<QWidget> window_;
    std::function<void()> activate_;
    SheetQueue* queue_ = nullptr;
    QPointer<QMessageBox> sheet_;
};

}  // namespace garvish
