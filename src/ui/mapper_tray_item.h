#pragma once

#include <QObject>
#include <memory>

#include "foundation/run_loop.h"
#include "ui_logic/status_icon_state.h"

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace garvish {

// The mapper's tray item: its image (simulating or not, and the blink when the mapping
// changes while the window is hidden) and its menu: "Show Garvish", "Controller
// Settings...", "Simulate Events", and "Quit" at the end, the mappings going in before it.
class MapperTrayItem final : public QObject {
    Q_OBJECT
public:
    MapperTrayItem(RunLoop& loop, QObject* parent = nullptr);
    ~MapperTrayItem() override;

    // Shown also without a tray now: Qt puts it there once a tray comes up (a login start).
    void show();
    // The switch's state, in the menu and the image.
    void setSimulating(bool on);
    void setControllerSettingsEnabled(bool enabled);

    QSystemTrayIcon* item() const { return item_.get(); }
    QMenu* menu() const { return menu_.get(); }
    // The last item of the menu; what is added to the menu goes before it.
    QAction* quitAction() const { return quit_; }
    StatusIconState& statusIcon() const { return *statusIcon_; }

signals:
    // "Show Garvish", or a click on the item.
    void showRequested();
    void simulatingEventsToggled(bool on);
    void controllerSettingsRequested();

private:
    class IconView;

    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> item_;
    QAction* simulate_ = nullptr;
    QAction* controllerSettings_ = nullptr;
    QAction* quit_ = nullptr;
    std::unique_ptr<StatusIconState> statusIcon_;
};

// The tray image by name, also the windows' icon.
QString trayIconPath(const std::string& imageName);

}  // namespace garvish
