/*
 * Feeds queued errors to the presenter one by one; an arriving error and a closed sheet both lead
 * to showNextError.
 */
#include "ui_logic/error_sheet_queue.h"

namespace garvish {

void ErrorSheetQueue::presentErrorSheet(const Error& error) {
    waiting_.push_back(error);
    showNextError();
}

void ErrorSheetQueue::showNextError() {
    if (showing_ || presenter_->hasAttachedSheet() || waiting_.empty()) return;
    const Error next = std::move(waiting_.front());
    waiting_.pop_front();
    // Set before the presenter runs, so a nested showNextError returns early.
    showing_ = true;
    presenter_->activateAndShowMainWindow();
    presenter_->presentErrorSheet(next);
}

void ErrorSheetQueue::errorSheetDidEnd() {
    showing_ = false;
    showNextError();
}

}  // namespace garvish
