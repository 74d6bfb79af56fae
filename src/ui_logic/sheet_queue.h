#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <variant>

#include "foundation/error.h"

namespace garvish {

// The main window as the sheet queue needs it.
class SheetPresenter {
public:
    virtual ~SheetPresenter() = default;
    // Whether a sheet (an error, a file dialog, the conflict alert) is attached to the window.
    virtual bool hasAttachedSheet() const = 0;
    // Activates the application and brings the main window to the front.
    virtual void activateAndShowMainWindow() = 0;
    // Opens the error as a window-modal sheet without a nested event loop; when the user
    // closes it, the presenter calls SheetQueue::sheetDidEnd().
    virtual void presentErrorSheet(const Error& error) = 0;
};

// The window-modal sheets of the main window, errors and questions alike (the import's
// conflict alert), are shown one at a time, oldest first, whoever asks for them. A sheet
// that arrives while any sheet is attached waits; the queue is examined again when another
// sheet arrives or one of its own sheets ends.
class SheetQueue {
public:
    // Opens a sheet other than an error, window-modal and without a nested event loop; once
    // the sheet has closed, its owner calls sheetDidEnd(). False when there is nothing to
    // open any more (its owner is gone): the next sheet is looked at instead.
    using OpenSheet = std::function<bool()>;

    explicit SheetQueue(std::shared_ptr<SheetPresenter> presenter)
        : presenter_(std::move(presenter)) {}

    // presentErrorSheet:
    void presentErrorSheet(const Error& error);
    // Queues another kind of sheet, opened by `open` when its turn comes.
    void presentSheet(OpenSheet open);
    // showNextError, for every kind of sheet.
    void showNextSheet();
    // didPresentErrorWithRecovery:contextInfo: - the sheet on screen was closed.
    void sheetDidEnd();

    std::size_t waitingCount() const { return waiting_.size(); }
    bool isShowingSheet() const { return showing_; }

private:
    using Sheet = std::variant<Error, OpenSheet>;
    bool open(const Sheet& sheet);

    std::shared_ptr<SheetPresenter> presenter_;
    std::deque<Sheet> waiting_;  // oldest at the front
    // One of our sheets is up; covers a window that reports the sheet only once it is shown.
    bool showing_ = false;
};

}  // namespace garvish
