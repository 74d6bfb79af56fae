#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "engine/automatic_mapping_switch.h"
#include "engine/gx_input_controller.h"
#include "foundation/notification_center.h"
#include "foundation/run_loop.h"
#include "foundation/user_defaults.h"
#include "overlay/mouse_cursor.h"
#include "platform/workspace.h"
#include "ui_logic/application_presentation.h"
#include "ui_logic/main_controller_answers.h"
#include "ui_logic/sheet_queue.h"

namespace garvish {

class EngineReportsView;
class GXMainWindow;
class MapperTrayItem;

// What the main controller works with.
struct MainControllerServices {
    std::shared_ptr<GXInputController> engine;
    std::shared_ptr<UserDefaults> defaults;
    RunLoop* loop = nullptr;
    NotificationCenter* center = &NotificationCenter::defaultCenter();
    // The desktop's applications, for the mapping that follows the one in front; none: the
    // mapping does not follow.
    std::shared_ptr<Workspace> workspace;
    // Makes the pointer marker the first time the user shows it; none: no marker.
    std::function<std::unique_ptr<MouseCursor>()> makePointerMarker;
    // A Wayland session: no program may follow the pointer outside its own windows, so
    // there is no marker, and the window says why.
    bool waylandSession = false;
    // Whether the desktop showed tray items at the start (one that comes up later counts
    // too). Without one, closing the window keeps the application running without it (said
    // once, with the way back) and a login start shows it, so that the user is never left
    // with neither.
    bool trayAvailable = true;
    // Whether the window manager minimizes windows; wlroots compositors such as sway do
    // not. Without a tray, a closed window is minimized where it can be, so that the
    // desktop shows it, and hidden elsewhere.
    bool windowsMinimize = true;
    // A command the user must run once before the mapping can follow the application in
    // front (enabling the GNOME Shell extension); the window shows it. Empty: nothing to do.
    std::string workspaceCommand;
};

// The mapper's application controller: it drives the main window and the tray item, the
// foreground and tray presentation, the event simulation switch, the mapping that follows
// the application in front, the pointer marker and the sheets of the main window. The engine's
// reports go to the window through EngineReportsView, the tree's and the editor's questions to
// MainControllerAnswers; the decisions live in the Qt-free classes of ui_logic.
class MainController final : public QObject {
    Q_OBJECT
public:
    // Becomes the engine's delegate.
    explicit MainController(MainControllerServices services, QObject* parent = nullptr);
    ~MainController() override;

    // Launch, first half: observations, the mapping list, the tray item.
    void applicationWillFinishLaunching();
    // Launch, second half: the window, unless a login start or the user's choice of
    // running in the tray only (`trayOnly`) keeps the mapper in the tray.
    void applicationDidFinishLaunching(bool launchedAtLogin, bool trayOnly = false);
    // A second launch, or the tray item's "Show".
    void reopen();

    void presentErrorSheet(const Error& error);
    // simulatingEventsChanged: the switch in the window, the menu or the tray.
    void simulatingEventsChanged(bool on);
    // The "Show Pointer Marker" item.
    void setPointerMarkerShown(bool shown);
    bool pointerMarkerShown() const;
    // The session ends (logout): every key and button held by an output is released.
    void releaseHeldInput();
    // What the first close without a tray says, where the window manager minimizes windows
    // or does not.
    static QString closedWithoutTrayText(bool windowsMinimize);
    // Run when the user asks for the controller settings window; none: the items are off.
    void setControllerSettingsOpener(std::function<void()> open);
    // Whether the tray shows our item now; a tray may come up after we started.
    bool trayAvailable() const;

    GXMainWindow& window() const { return *window_; }
    MapperTrayItem& tray() const { return *tray_; }
    ApplicationPresentation& presentation() const { return *presentation_; }
    // The main window's sheets, errors and questions, one at a time.
    SheetQueue& sheets() const { return *sheets_; }
    MainControllerAnswers& answers() const { return *answers_; }
    GXInputController& engine() const { return *services_.engine; }

private:
    class Presenter;

    void connectControls();
    void showWorkspaceCommand();
    void eventSimulationChanged(bool on);
    void mappingDidChange(bool byLayer);
    void showMappingName();
    void showBinding(const std::shared_ptr<GXInputPathElement>& input);
    void windowCloseRequested();
    // Without a tray: the window goes to the taskbar, or away where there is none.
    void leaveWithoutTray();
    // Without a tray, the first close ever: what goes on and how to get the window back.
    void explainClosingWithoutTray();

    MainControllerServices services_;
    std::unique_ptr<GXMainWindow> window_;
    MapperTrayItem* tray_ = nullptr;
    std::shared_ptr<MainControllerAnswers> answers_;
    std::shared_ptr<EngineReportsView> engineReports_;
    std::unique_ptr<ApplicationPresentation> presentation_;
    std::unique_ptr<SheetQueue> sheets_;
    std::unique_ptr<GXAutomaticMappingSwitch> follower_;
    std::unique_ptr<MouseCursor> marker_;
    bool noPointerMarkerSaid_ = false;
    std::function<void()> openControllerSettings_;
    Observation mappingChanged_;
    Observation simulationStarted_;
    Observation simulationStopped_;
};

}  // namespace garvish
