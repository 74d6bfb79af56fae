/*
 * Builds the mapper's main window from its form and rearranges it so that the top row stays in
 * view while the rest scrolls. The constructor puts the input tree in one pane and the output
 * editor in the other, then swaps the central widget and places the window on the screen. After
 * that the window is passive: its accessors hand the menus, actions and buttons to whoever drives
 * it, and closing is reported by a signal. The About box is the one dialog it opens by itself.
 */
#include "ui/main_window.h"

#include <QCloseEvent>
#include <QDialog>
#include <QMessageBox>
#include <QVBoxLayout>

#include "qt/user_windows.h"
#include "qt/window_placement.h"
#include "ui/device_view_controller.h"
#include "ui/output_view_controller.h"
#include "ui_main_window.h"

namespace garvish {

GXMainWindow::GXMainWindow(std::shared_ptr<UserDefaults> defaults, NotificationCenter& center,
                           QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::MainWindow>()) {
    // Creates the widgets every later line reaches through ui_, so it must come first.
    ui_->setupUi(this);
    deviceView_ = new GXDeviceViewController(std::move(defaults), ui_->devicePane);
    ui_->devicePaneLayout->addWidget(deviceView_);
    outputView_ = new GXOutputViewController(center, ui_->outputPane);
    ui_->outputPaneLayout->addWidget(outputView_);
    // Equal stretch factors: when the window grows, neither pane is favoured over the other.
    ui_->splitter->setStretchFactor(0, 1);
    ui_->splitter->setStretchFactor(1, 1);
    ui_->menuMappings->setAccessibleName(tr("Mappings"));
    ui_->menuFile->setAccessibleName(tr("File"));
    ui_->menuView->setAccessibleName(tr("View"));
    ui_->menuHelp->setAccessibleName(tr("Help"));
    connect(ui_->actionAbout, &QAction::triggered, this, &GXMainWindow::showAbout);
    setWindowTitle(QStringLiteral("Garvish"));
    // The window opens whole on its screen. Where the screen is too small for it, the
    // editor scrolls; the top row, with the mapping and "Simulate events", stays in view.
    const QSize wanted = size();
    // takeCentralWidget() gives up the window's ownership of the form's content, and
    // setCentralWidget() takes the new wrapper. Calling setCentralWidget() without the take would
    // delete the old content along with its panes.
    setCentralWidget(withFixedTopRow(takeCentralWidget()));
    // The size was read before the swap, so the placement starts from the form's size and not from
    // what the scroll area would ask for.
    placeOnScreen(this, wanted);
}

// Defined here because the header only forward-declares Ui::MainWindow, and unique_ptr needs the
// complete type to delete it.
GXMainWindow::~GXMainWindow() = default;

// Splits the form in two: the top row's layout moves into a widget of its own, and `content`, now
// without that row, goes below it in a scroll area. Call it once, after setupUi() and with the
// content already taken from the window.
QWidget* GXMainWindow::withFixedTopRow(QWidget* content) {
    const QMargins margins = ui_->mainLayout->contentsMargins();
    // removeItem() takes the row out of the layout but does not delete it. Its parent must then be
    // cleared too, since setLayout() refuses a layout that still belongs to another layout.
    ui_->mainLayout->removeItem(ui_->topRow);
    ui_->topRow->setParent(nullptr);
    // Outside the main layout the row loses that layout's margins, so it takes over three of them.
    // Margins of 9 on each side become 9, 9, 9 and 0 at the bottom, where the content's own top
    // margin already leaves the gap.
    ui_->topRow->setContentsMargins(margins.left(), margins.top(), margins.right(), 0);
    auto* topRow = new QWidget;
    topRow->setObjectName(QStringLiteral("topRow"));
    topRow->setLayout(ui_->topRow);
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(topRow);
    // Stretch 1 against the row's 0 gives all spare height to the scrolling part.
    layout->addWidget(scrollableContent(content), 1);
    return central;
}

// What these accessors return belongs to the window: callers connect to it or change it, but must
// not delete it.
QToolButton* GXMainWindow::mappingButton() const { return ui_->mappingButton; }
QMenu* GXMainWindow::mappingsMenu() const { return ui_->menuMappings; }
QAction* GXMainWindow::importMappingAction() const { return ui_->actionImportMapping; }
QAction* GXMainWindow::exportMappingAction() const { return ui_->actionExportMapping; }
QMenu* GXMainWindow::fileMenu() const { return ui_->menuFile; }
QMenu* GXMainWindow::viewMenu() const { return ui_->menuView; }
QPushButton* GXMainWindow::simulatingEventsButton() const { return ui_->simulatingEventsButton; }
QAction* GXMainWindow::simulateEventsAction() const { return ui_->actionSimulateEvents; }
QAction* GXMainWindow::showPointerMarkerAction() const { return ui_->actionShowPointerMarker; }

void GXMainWindow::explainNoPointerMarker() {
    QAction* item = ui_->actionShowPointerMarker;
    item->setEnabled(false);
    // Menus seldom show tooltips, and screen readers read the item's name: it names the limit.
    item->setText(tr("Show &Pointer Marker (X11 Only)"));
    item->setToolTip(noPointerMarkerReason());
    item->setStatusTip(noPointerMarkerReason());
    // QMenu shows no tooltips for its actions unless told to, so without this the reason would not
    // appear in the menu.
    ui_->menuView->setToolTipsVisible(true);
}

QString GXMainWindow::noPointerMarkerReason() {
    return tr("The pointer marker needs an X11 session: on Wayland no program may follow the "
              "pointer outside its own windows.");
}
QAction* GXMainWindow::controllerSettingsAction() const { return ui_->actionControllerSettings; }
QAction* GXMainWindow::quitAction() const { return ui_->actionQuit; }

QAction* GXMainWindow::aboutAction() const { return ui_->actionAbout; }

// The version goes in after the translation, so a translated text can put %1 where its grammar
// needs it.
QString GXMainWindow::aboutText() {
    return tr("Garvish %1\n\n"
              "A driver for the wired Xbox One controller, and a mapper that turns game pads "
              "into keyboard and mouse input.\n\n"
              "Garvish is free software: you can redistribute it and/or modify it under the "
              "terms of the GNU General Public License as published by the Free Software "
              "Foundation, either version 3 of the License, or (at your option) any later "
              "version. It comes with ABSOLUTELY NO WARRANTY.")
        .arg(QStringLiteral(GARVISH_VERSION));
}

void GXMainWindow::showAbout() {
    auto* box = new QMessageBox(QMessageBox::Information, tr("About Garvish"), aboutText(),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("aboutBox"));
    // Plain text keeps the blank lines between the paragraphs; as rich text they would collapse.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once and makes the box modal to this window only, so the event loop keeps
    // running. Nobody keeps the pointer, hence the delete on close above.
    box->open();
}

bool GXMainWindow::hasAttachedSheet() const { return hasWindowModalDialog(this); }

void GXMainWindow::closeEvent(QCloseEvent* event) {
    // The window is only hidden, never destroyed; what follows (the tray, never quitting) is
    // the controller's. Accepting matters: Qt asks every window to close when it quits.
    event->accept();
    // Emitted while the close is still being handled: a directly connected slot runs before Qt
    // hides the window.
    emit closeRequested();
}

}  // namespace garvish
