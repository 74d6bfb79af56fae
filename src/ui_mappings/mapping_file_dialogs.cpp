/*
 * Puts the import conflict alert and the import and export file dialogs on the main window as
 * window-modal sheets, and passes the user's choices on by callback without blocking the event
 * loop. A conflict alert first waits in the shared sheet queue, is built when its turn comes, and
 * after its answer has been carried out tells the queue that the sheet has ended. The file dialogs
 * do not use that queue. One tracked pointer, shared by import and export, keeps a second file
 * dialog from opening over the first.
 */
#include "ui_mappings/mapping_file_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "foundation/log.h"
#include "ui_logic/file_names.h"

namespace garvish {

// --- Conflict alert ---

QtImportWindow::QtImportWindow(QWidget* window, SheetQueue& sheets,
                               std::function<void()> restoreToForeground,
                               std::function<void(const Error&)> presentError, QObject* parent)
    : QObject(parent),
      window_(window),
      sheets_(sheets),
      restoreToForeground_(std::move(restoreToForeground)),
      presentError_(std::move(presentError)) {}

void QtImportWindow::restoreToForeground() {
    if (restoreToForeground_) restoreToForeground_();
}

// The error is logged first, so it leaves a trace even when no presenter was given.
void QtImportWindow::presentErrorSheet(const Error& error) {
    logf(LogLevel::Error, "%s", error.localizedDescription.c_str());
    if (presentError_) presentError_(error);
}

void QtImportWindow::showConflictAlert(const std::string& message, const std::string& information,
                                       const std::vector<std::string>& buttons,
                                       std::function<void(std::int64_t)> done) {
    // The alert is shared because a closure kept in a std::function must be copyable. openAlert
    // later moves `done` out of it, so each alert can be opened only once.
    auto alert = std::make_shared<Alert>(Alert{
        QString::fromStdString(message), QString::fromStdString(information), {}, std::move(done)});
    for (const auto& title : buttons) alert->buttons << QString::fromStdString(title);
    // Several files may conflict at once and errors may come meanwhile: the window's sheets
    // take turns, the alert among them.
    sheets_.presentSheet([self = QPointer<QtImportWindow>(this), alert] {
        // The turn may come long after the call, when this object is already gone. The QPointer is
        // then null, and false reports that no sheet was opened.
        if (!self) return false;
        self->openAlert(*alert);
        return true;
    });
}

// Returns while the box is still open. The answer arrives through the box's signals, so what the
// handlers need is held in shared pointers or copied into them.
void QtImportWindow::openAlert(Alert& alert) {
    auto* box = new QMessageBox(window_);
    box->setObjectName(QStringLiteral("importConflictAlert"));
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(QApplication::applicationDisplayName());
    box->setText(alert.message);
    box->setInformativeText(alert.information);
    box->setAccessibleName(alert.message);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // One role for all three keeps them in the order given, whatever the desktop's style.
    QList<QAbstractButton*> added;
    for (const QString& title : alert.buttons) {
        QPushButton* button = box->addButton(title, QMessageBox::ActionRole);
        button->setAccessibleName(title);
        added << button;
    }
    // The first button answers Return. The check matters because first() must not be called on an
    // empty list.
    if (!added.isEmpty()) box->setDefaultButton(qobject_cast<QPushButton*>(added.first()));
    // Escape (and closing the alert) is the second answer, "cancel import".
    if (added.size() > 1) box->setEscapeButton(added.at(1));

    // The answer is carried out once the alert is gone, so that what it opens (the list
    // with a name to edit) is not covered or closed by the alert going away.
    auto done = std::make_shared<std::function<void(std::int64_t)>>(std::move(alert.done));
    // Cancelling is the starting value, so a box that finishes without a click on one of the added
    // buttons still gives a definite answer.
    auto answer = std::make_shared<std::int64_t>(kCancelImport);
    // A button's place in the given order decides the answer: the third has position 2 and yields
    // kImportAndMerge + 2, which is 1002 in the numbering the header gives.
    connect(box, &QMessageBox::buttonClicked, this, [answer, added](QAbstractButton* b) {
        if (const auto position = added.indexOf(b); position >= 0)
            *answer = kImportAndMerge + position;
    });
    connect(box, &QDialog::finished, this, [this, done, answer] {
        // Cleared before the answer runs, so that conflictAlert() no longer returns the finished
        // box to anything the answer calls.
        alert_ = nullptr;
        (*done)(*answer);
        // The next sheet once this one has left the window.
        QTimer::singleShot(0, this, [this] { sheets_.sheetDidEnd(); });
    });
    alert_ = box;
    box->open();
}

// --- Import and export dialogs ---

MappingFileDialogs::MappingFileDialogs(QWidget* window, GXMappingImport& import,
                                       std::function<std::shared_ptr<GXMapping>()> currentMapping,
                                       QObject* parent)
    : QObject(parent),
      window_(window),
      import_(import),
      currentMapping_(std::move(currentMapping)) {}

// Common set-up for both dialogs. The dialog deletes itself on closing, which turns the QPointer
// `dialog_` null again and lets the next command through.
QFileDialog* MappingFileDialogs::makeDialog(QFileDialog::AcceptMode mode) {
    auto* dialog = new QFileDialog(window_);
    dialog->setAcceptMode(mode);
    dialog->setOption(QFileDialog::DontUseNativeDialog, !native_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog_ = dialog;
    return dialog;
}

void MappingFileDialogs::importMappingClicked() {
    if (dialog_) return;
    QFileDialog* dialog = makeDialog(QFileDialog::AcceptOpen);
    dialog->setObjectName(QStringLiteral("importDialog"));
    dialog->setWindowTitle(tr("Import Mapping"));
    dialog->setAccessibleName(tr("Import Mapping"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters({tr("Mapping files (*.garvish *.json *.txt)")});
    // Cancelling gives a result other than Accepted and ends here, with nothing imported.
    connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
        if (result != QDialog::Accepted) return;
        const QStringList files = dialog->selectedFiles();
        if (files.isEmpty()) return;
        // The dialog closes first, so that an error or the conflict alert can take its place.
        dialog->close();
        import_.importFromDialog(files.first().toStdString());
    });
    dialog->open();
}

void MappingFileDialogs::exportMappingClicked() {
    if (dialog_ || !currentMapping_) return;
    // Fetched before the dialog opens and captured by the handler below. The shared pointer keeps
    // the mapping alive even if it leaves the list meanwhile.
    const std::shared_ptr<GXMapping> mapping = currentMapping_();
    if (!mapping) return;
    QFileDialog* dialog = makeDialog(QFileDialog::AcceptSave);
    dialog->setObjectName(QStringLiteral("exportDialog"));
    dialog->setWindowTitle(tr("Export Mapping"));
    dialog->setAccessibleName(tr("Export Mapping"));
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters({tr("Mapping files (*.garvish)")});
    dialog->setDefaultSuffix(QStringLiteral("garvish"));
    // The mapping's name is free text, so it is made fit for a file name before it is suggested.
    dialog->selectFile(QString::fromStdString(stringByFixingPathComponent(mapping->name())) +
                       QStringLiteral(".garvish"));
    connect(dialog, &QDialog::finished, this, [this, dialog, mapping](int result) {
        if (result != QDialog::Accepted) return;
        const QStringList files = dialog->selectedFiles();
        if (files.isEmpty()) return;
        // The default suffix only helps when the typed name has none. A typed "beat.json" keeps
        // its own and becomes "beat.json.garvish" here.
        QString file = files.first();
        // Only mapping files are written.
        if (!file.endsWith(QStringLiteral(".garvish"))) file += QStringLiteral(".garvish");
        dialog->close();
        import_.exportMapping(*mapping, file.toStdString());
    });
    dialog->open();
}

void MappingFileDialogs::connectMenuItems(QAction* importItem, QAction* exportItem) {
    connect(importItem, &QAction::triggered, this, [this] { importMappingClicked(); });
    connect(exportItem, &QAction::triggered, this, [this] { exportMappingClicked(); });
}

}  // namespace garvish
