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
#include "ui_logic/error_sheet_queue.h"
#include "ui_logic/input_tree_state.h"
#include "ui_logic/main_controller_answers.h"
#include "ui_logic/output_editor.h"
#include "ui_logic/status_icon_state.h"

class QMenu;
class QSystemTrayIcon;
class QAction;
class QTimer;

namespace garvish {

class GXMainWindow;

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
    // Whether the desktop showed tray items at the start (one that comes up later counts
    // too). Without one, closing the window minimizes it and a login start shows it, so that
    // the user is never left with neither.
    bool trayAvailable = true;
    // A command the user must run once before the mapping can follow the application in
    // front (enabling the GNOME Shell extension); the window shows it. Empty: nothing to do.
    std::string workspaceCommand;
};

// The mapper's application controller: it drives the main window, the tray item and its
// blinking, the foreground and tray presentation, the event simulation switch, the mapping
// that follows the application in front, and the error sheets; and it answers the engine,
// the input tree and the output editor from the engine's lists. The decisions live in the
// Qt-free classes of ui_logic; this class wires them to the widgets.
class MainController final : public GXInputControllerDelegate,
                             public GXDeviceViewControllerDelegate,
                             public GXOutputViewControllerDelegate,
                             public std::enable_shared_from_this<MainController> {
public:
    static std::shared_ptr<MainController> create(MainControllerServices services);
    ~MainController() override;
    MainController(const MainController&) = delete;
    MainController& operator=(const MainController&) = delete;

    // Launch, first half: observations, the mapping list, the tray item.
    void applicationWillFinishLaunching();
    // Launch, second half: the window, unless a login start or the user's choice of
    // running in the tray only (`trayOnly`) keeps the mapper in the tray.
    void applicationDidFinishLaunching(bool launchedAtLogin, bool trayOnly = false);
    // A second launch, or the tray item's "Show".
    void reopen();

    void presentErrorSheet(const Error& error);
    void loadOutputForInput(const std::shared_ptr<GXInputPathElement>& input);
    // simulatingEventsChanged: the switch in the window, the menu or the tray.
    void simulatingEventsChanged(bool on);
    // The "Show Pointer Marker" item.
    void setPointerMarkerShown(bool shown);
    bool pointerMarkerShown() const;
    // The session ends (logout): every key and button held by an output is released.
    void releaseHeldInput();

    GXMainWindow& window() const { return *window_; }
    QSystemTrayIcon* statusItem() const { return statusItem_.get(); }
    QMenu* statusItemMenu() const { return statusItemMenu_.get(); }
    ApplicationPresentation& presentation() const { return *presentation_; }
    ErrorSheetQueue& errors() const { return *errors_; }
    StatusIconState& statusIcon() const { return *statusIcon_; }
    GXInputController& engine() const { return *services_.engine; }
    // Run after the user closed the window, when the controller settings window is to
    // reopen; the application wires it.
    void setControllerSettingsOpener(std::function<void()> open);

    // GXInputControllerDelegate
    void inputControllerDidAddDevice(GXInputController& controller,
                                     const std::shared_ptr<GXDevice>& device) override;
    void inputControllerDidRemoveDeviceAtIndex(GXInputController& controller,
                                               std::int64_t index) override;
    void inputControllerDidInput(GXInputController& controller,
                                 const std::shared_ptr<GXInput>& node) override;
    void inputControllerDidStartHID(GXInputController& controller) override;
    void inputControllerDidStopHID(GXInputController& controller) override;
    void inputControllerDidError(GXInputController& controller, const Error& error) override;

    // GXDeviceViewControllerDelegate
    std::int64_t numberOfDevicesInDeviceList(InputTreeState& tree) override;
    Element deviceViewControllerDeviceForIndex(InputTreeState& tree, std::uint64_t index) override;
    Element deviceViewControllerElementForUID(InputTreeState& tree, std::string_view uid) override;
    void deviceViewControllerDidSelectDevice(InputTreeState& tree, const Element& device) override;
    void deviceViewControllerDidSelectBranch(InputTreeState& tree, const Element& branch) override;
    void deviceViewControllerDidSelectHandler(InputTreeState& tree, const Element& input) override;
    void deviceViewControllerDidSelectNothing(InputTreeState& tree) override;

    // GXOutputViewControllerDelegate
    std::shared_ptr<GXMapping> outputViewControllerMappingForIndex(OutputEditor& editor,
                                                                   std::uint64_t index) override;
    void outputViewControllerSetOutputForInput(OutputEditor& editor,
                                               std::shared_ptr<GXOutput> output,
                                               std::shared_ptr<GXInputPathElement> input) override;

private:
    class Presenter;
    class TrayIconView;

    explicit MainController(MainControllerServices services);
    void setUp();
    void showWorkspaceCommand();
    void eventSimulationChanged(bool on);
    void mappingDidChange(const GXMappingChangedInfo& info);
    void showMappingName();
    void windowCloseRequested();
    void showPendingInput();
    // Whether the tray shows our item now; a tray may come up after we started.
    bool trayAvailable() const;

    MainControllerServices services_;
    MainControllerAnswers answers_;
    std::unique_ptr<GXMainWindow> window_;
    std::unique_ptr<QMenu> statusItemMenu_;
    std::unique_ptr<QSystemTrayIcon> statusItem_;
    QAction* trayShowAction_ = nullptr;
    QAction* traySimulateAction_ = nullptr;
    QAction* trayControllerSettingsAction_ = nullptr;
    std::unique_ptr<ApplicationPresentation> presentation_;
    std::unique_ptr<ErrorSheetQueue> errors_;
    std::unique_ptr<StatusIconState> statusIcon_;
    std::unique_ptr<GXAutomaticMappingSwitch> follower_;
    std::unique_ptr<MouseCursor> marker_;
    std::function<void()> openControllerSettings_;
    Observation mappingChanged_;
    Observation simulationStarted_;
    Observation simulationStopped_;
    // A pad sends values far faster than a display shows frames: the newest input waits
    // here while the last one shown is less than a frame old.
    std::weak_ptr<GXInput> pendingInput_;
    std::unique_ptr<QTimer> inputFrame_;
    std::unique_ptr<QObject> context_;  // the lifetime of the Qt connections
};

}  // namespace garvish
