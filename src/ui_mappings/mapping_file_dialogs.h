#pragma once

#include <QFileDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "ui_logic/mapping_import.h"
#include "ui_logic/sheet_queue.h"

class QAction;

namespace garvish {

// The main window as the import rules see it: the conflict alert as a window-modal sheet
// with its three buttons in their order (answered 1000, 1001, 1002), taking its turn among
// the window's sheets, and errors handed to the same queue.
class QtImportWindow final : public QObject, public GXImportWindow {
    Q_OBJECT
public:
    // `sheets`: the main window's sheet queue, where the alert takes its turn. Errors go to
    // `presentError`, which leads to the same queue.
    QtImportWindow(QWidget* window, SheetQueue& sheets, std::function<void()> restoreToForeground,
                   std::function<void(const Error&)> presentError, QObject* parent = nullptr);

    void restoreToForeground() override;
    void presentErrorSheet(const Error& error) override;
    void showConflictAlert(const std::string& message, const std::string& information,
                           const std::vector<std::string>& buttons,
                           std::function<void(std::int64_t returnCode)> done) override;

    // The alert on screen, if any.
    QMessageBox* conflictAlert() const { return alert_; }

private:
    struct Alert {
        QString message;
        QString information;
        QStringList buttons;
        std::function<void(std::int64_t)> done;
    };
    void openAlert(Alert& alert);

    QPointer<QWidget> window_;
    SheetQueue& sheets_;
    std::function<void()> restoreToForeground_;
    std::function<void(const Error&)> presentError_;
    QPointer<QMessageBox> alert_;
};

// The import and export commands: an open dialog and a save dialog, each a window-modal
// sheet on the main window that does not block the event loop.
class MappingFileDialogs final : public QObject {
    Q_OBJECT
public:
    MappingFileDialogs(QWidget* window, GXMappingImport& import,
                       std::function<std::shared_ptr<GXMapping>()> currentMapping,
                       QObject* parent = nullptr);

    // Qt's own dialogs instead of the desktop's (tests drive them).
    void setUseNativeDialogs(bool native) { native_ = native; }

    // importMappingClicked:
    void importMappingClicked();
    // exportMappingClicked: the mapping in effect now is the one written, whatever happens
    // while the dialog is open.
    void exportMappingClicked();

    // The window's "Import Mapping..." and "Export Mapping..." items open the dialogs.
    void connectMenuItems(QAction* importItem, QAction* exportItem);

    // The dialog on screen, if any.
    QFileDialog* fileDialog() const { return dialog_; }

private:
    QFileDialog* makeDialog(QFileDialog::AcceptMode mode);

    QPointer<QWidget> window_;
    GXMappingImport& import_;
    std::function<std::shared_ptr<GXMapping>()> currentMapping_;
    bool native_ = true;
    QPointer<QFileDialog> dialog_;
};

}  // namespace garvish
