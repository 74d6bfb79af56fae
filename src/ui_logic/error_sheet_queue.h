#pragma once

#include <deque>
#include <memory>

#include "foundation/error.h"

namespace garvish {

// The main window as the error queue needs it.
class ErrorSheetPresenter {
public:
    virtual ~ErrorSheetPresenter() = default;
    // Whether a sheet (an error, a file dialog, the conflict alert) is attached to the window.
    virtual bool hasAttachedSheet() const = 0;
    // Activates the application and brings the main window to the front.
    virtual void activateAndShowMainWindow() = 0;
    // Opens the error as a window-modal sheet without a nested event loop; when the user
    // closes it, the presenter calls ErrorSheetQueue::errorSheetDidEnd().
    virtual void presentErrorSheet(const Error& error) = 0;
};

// Errors are shown one at a time, oldest first. An error that arrives while any sheet is
// attached waits; the queue is examined again when another error arrives or an error sheet
// ends.
class ErrorSheetQueue {
public:
    explicit ErrorSheetQueue(std::shared_ptr<ErrorSheetPresenter> presenter)
        : presenter_(std::move(presenter)) {}

    // presentErrorSheet:
    void presentErrorSheet(const Error& error);
    // showNextError.
    void showNextError();
    // didPresentErrorWithRecovery:contextInfo: - the error sheet was closed.
    void errorSheetDidEnd();

    std::size_t waitingCount() const { return waiting_.size(); }
    bool isShowingError() const { return showing_; }

private:
    std::shared_ptr<ErrorSheetPresenter> presenter_;
    std::deque<Error> waiting_;  // oldest at the front
    // Our own sheet is up; covers a window that reports the sheet only once it is shown.
    bool showing_ = false;
};

}  // namespace garvish
