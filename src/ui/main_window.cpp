#include "ui/main_window.h"

#include <QCloseEvent>
#include <QDialog>

#include "ui/device_view_controller.h"
#include "ui/output_view_controller.h"
#include "ui_main_window.h"

namespace garvish {

GXMainWindow::GXMainWindow(std::shared_ptr<UserDefaults> defaults, NotificationCenter& center,
                           QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::MainWindow>()) {
    ui_->setupUi(this);
    deviceView_ = new GXDeviceViewController(std::move(defaults), ui_->devicePane);
    ui_->devicePaneLayout->addWidget(deviceView_);
    outputView_ = new GXOutputViewController(center, ui_->outputPane);
    ui_->outputPaneLayout->addWidget(outputView_);
    ui_->splitter->setStretchFactor(0, 1);
    ui_->splitter->setStretchFactor(1, 1);
    ui_->menuMappings->setAccessibleName(tr("Mappings"));
    ui_->menuFile->setAccessibleName(tr("File"));
    ui_->menuView->setAccessibleName(tr("View"));
    setWindowTitle(QStringLiteral("Garvish"));
}

GXMainWindow::~GXMainWindow() = default;

QToolButton* GXMainWindow::mappingButton() const { return ui_->mappingButton; }
QMenu* GXMainWindow::mappingsMenu() const { return ui_->menuMappings; }
QMenu* GXMainWindow::fileMenu() const { return ui_->menuFile; }
QMenu* GXMainWindow::viewMenu() const { return ui_->menuView; }
QPushButton* GXMainWindow::simulatingEventsButton() const { return ui_->simulatingEventsButton; }
QAction* GXMainWindow::simulateEventsAction() const { return ui_->actionSimulateEvents; }
QAction* GXMainWindow::showPointerMarkerAction() const { return ui_->actionShowPointerMarker; }
QAction* GXMainWindow::controllerSettingsAction() const { return ui_->actionControllerSettings; }
QAction* GXMainWindow::quitAction() const { return ui_->actionQuit; }

bool GXMainWindow::hasAttachedSheet() const {
    for (const QDialog* dialog : findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
        if (dialog->isVisible() && dialog->windowModality() != Qt::NonModal) return true;
    return false;
}

void GXMainWindow::closeEvent(QCloseEvent* event) {
    // The window is only hidden, never destroyed; what follows (the tray, never quitting) is
    // the controller's. Accepting matters: Qt asks every window to close when it quits.
    event->accept();
    emit closeRequested();
}

}  // namespace garvish
