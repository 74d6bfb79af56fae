#include "ui_logic/sheet_queue.h"

namespace garvish {

void SheetQueue::presentErrorSheet(const Error& error) {
    waiting_.emplace_back(error);
    showNextSheet();
}

void SheetQueue::presentSheet(OpenSheet open) {
    if (!open) return;
    waiting_.emplace_back(std::move(open));
    showNextSheet();
}

void SheetQueue::showNextSheet() {
    while (!showing_ && !presenter_->hasAttachedSheet() && !waiting_.empty()) {
        const Sheet next = std::move(waiting_.front());
        waiting_.pop_front();
        showing_ = open(next);
    }
}

bool SheetQueue::open(const Sheet& sheet) {
    // Every sheet comes with its window in front, also one that waited while the window
    // went to the tray.
    presenter_->activateAndShowMainWindow();
    if (const Error* error = std::get_if<Error>(&sheet)) {
        presenter_->presentErrorSheet(*error);
        return true;
    }
    return std::get<OpenSheet>(sheet)();
}

void SheetQueue::sheetDidEnd() {
    showing_ = false;
    showNextSheet();
}

}  // namespace garvish
