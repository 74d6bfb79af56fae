#pragma once

#include <QMainWindow>
#include <memory>

#include "foundation/notification_center.h"
#include "foundation/user_defaults.h"

class QMenu;
class QPushButton;
class QToolButton;

namespace Ui {
class MainWindow;
}

namespace garvish {

class GXDeviceViewController;
class GXOutputViewController;

// The mapper's main window, from resources/forms/main_window.ui: the mapping in effect and
// the event simulation switch on top, the input tree on the left, the output editor on the
// right, and the menus. It decides nothing; MainController drives it.
class GXMainWindow final : public QMainWindow {
    Q_OBJECT
public:
    GXMainWindow(std::shared_ptr<UserDefaults> defaults, NotificationCenter& center,
                 QWidget* parent = nullptr);
    ~GXMainWindow() override;

    // The button that shows the mapping in effect; the mapping list opens from it.
    QToolButton* mappingButton() const;
    // The menu bar's "Mappings" menu.
    QMenu* mappingsMenu() const;
    // "Import Mapping..." (Ctrl+O) and "Export Mapping..." (Ctrl+Shift+S), first in "Mappings".
    QAction* importMappingAction() const;
    QAction* exportMappingAction() const;
    QMenu* fileMenu() const;
    QMenu* viewMenu() const;
    QPushButton* simulatingEventsButton() const;
    QAction* simulateEventsAction() const;
    QAction* showPointerMarkerAction() const;
    // A Wayland session has no pointer marker: its item is off and says why, in the menu
    // (its tooltip), the status bar and to screen readers.
    void explainNoPointerMarker();
    static QString noPointerMarkerReason();
    QAction* controllerSettingsAction() const;
    QAction* quitAction() const;
    // Help > About: the version and the licence.
    QAction* aboutAction() const;
    static QString aboutText();
    GXDeviceViewController* deviceView() const { return deviceView_; }
    GXOutputViewController* outputView() const { return outputView_; }

    // Whether a window-modal dialog (an error, a file dialog, an alert) is attached.
    bool hasAttachedSheet() const;

signals:
    // The user closed the window (it is hidden, never destroyed).
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showAbout();
    // The form's content below its top row, in a scroll area, with the top row above it.
    QWidget* withFixedTopRow(QWidget* content);

    std::unique_ptr<Ui::MainWindow> ui_;
    GXDeviceViewController* deviceView_;
    GXOutputViewController* outputView_;
};

}  // namespace garvish
