#pragma once

#include <QMessageBox>
#include <QPointer>
#include <functional>

#include "ui_logic/error_sheet_queue.h"

namespace garvish {

// Error sheets on the main window: a window-modal message box opened without a nested event
// loop, the reason in words where the description alone leaves the user guessing; its end
// hands the queue the next error once the box has left the window.
class QtErrorSheetPresenter final : public ErrorSheetPresenter {
public:
    // `activate` brings the application and its main window to the front; none: the
    // window is shown and raised.
    explicit QtErrorSheetPresenter(QWidget* window, std::function<void()> activate = {})
        : window_(window), activate_(std::move(activate)) {}
    // The queue told when a sheet ends; set once the queue exists.
    void setQueue(ErrorSheetQueue* queue) { queue_ = queue; }

    bool hasAttachedSheet() const override;
    void activateAndShowMainWindow() override;
    void presentErrorSheet(const Error& error) override;
    // The sheet on screen, if any.
    QMessageBox* errorSheet() const { return sheet_; }

private:
    QPointer<QWidget> window_;
    std::function<void()> activate_;
    ErrorSheetQueue* queue_ = nullptr;
    QPointer<QMessageBox> sheet_;
};

}  // namespace garvish
