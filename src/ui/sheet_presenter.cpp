#include "ui/sheet_presenter.h"

#include <QApplication>
#include <QTimer>

#include "foundation/log.h"
#include "mapping/mapping.h"
#include "qt/user_windows.h"

namespace garvish {

namespace {

// The reason for an error in words, where the description alone leaves the user guessing;
// the domain and the code are for the log, not for the user.
QString reasonFor(const Error& error) {
    if (error.domain == kGarvishErrorDomain && error.code == kInvalidMappingFileCode)
        return QApplication::translate(
            "MainController",
            "A mapping file is JSON text that holds the mapping's name and its bindings; this "
            "file is not, or it is damaged.");
    return {};
}

}  // namespace

bool QtSheetPresenter::hasAttachedSheet() const {
    return sheet_ != nullptr || hasWindowModalDialog(window_);
}

void QtSheetPresenter::activateAndShowMainWindow() {
    if (activate_)
        activate_();
    else
        showAndRaise(window_);
}

void QtSheetPresenter::presentErrorSheet(const Error& error) {
    auto* box = new QMessageBox(QMessageBox::Warning, QApplication::applicationDisplayName(),
                                QString::fromStdString(error.localizedDescription), QMessageBox::Ok,
                                window_);
    box->setObjectName(QStringLiteral("errorSheet"));
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(reasonFor(error));
    logf(LogLevel::Error, "%s (%s %d)", error.localizedDescription.c_str(), error.domain.c_str(),
         error.code);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    sheet_ = box;
    QObject::connect(box, &QDialog::finished, box, [this, box] {
        if (sheet_ == box) sheet_ = nullptr;
        // The next sheet once this one has left the window.
        if (SheetQueue* queue = queue_)
            QTimer::singleShot(0, window_, [queue] { queue->sheetDidEnd(); });
    });
    box->open();
}

}  // namespace garvish
