#include "ui/main_controller.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>

#include "mapping/mapping.h"
#include "qt/mapping_button_text.h"
#include "qt/user_windows.h"
#include "ui/device_view_controller.h"
#include "ui/error_sheet_presenter.h"
#include "ui/main_window.h"
#include "ui/output_view_controller.h"

static void initMapperArtwork() { Q_INIT_RESOURCE(mapper); }

namespace garvish {

namespace {

QString iconPath(const std::string& imageName) {
    return imageName == kStatusMenuIconImage
               ? QStringLiteral(":/garvish/mapper/statusMenuIcon.svg")
               : QStringLiteral(":/garvish/mapper/statusMenuIconDisabled.svg");
}

}  // namespace

// Foreground application or tray element, as a Linux desktop shows it: the main window with
// its taskbar entry, or no window at all and the tray item.
class MainController::Presenter final : public ApplicationPresenter {
public:
    explicit Presenter(MainController& owner) : owner_(owner) {}
    void makeForegroundApplication() override {}
    void makeBackgroundElement() override { hideApplication(); }
    void activateApplication() override { owner_.window_->activateWindow(); }
    void showMainWindow() override { showAndRaise(owner_.window_.get()); }
    void hideApplication() override {
        // The tray items' own windows stay: they are the way back.
        for (QWidget* widget : otherVisibleUserWindows(nullptr)) widget->hide();
    }

private:
    MainController& owner_;
};

// The tray item's image by name.
class MainController::TrayIconView final : public StatusIconView {
public:
    explicit TrayIconView(QSystemTrayIcon& item) : item_(item) {}
    void setImage(const std::string& imageName) override {
        item_.setIcon(QIcon(iconPath(imageName)));
        item_.setToolTip(
            imageName == kStatusMenuIconImage
                ? QApplication::translate("MainController", "Garvish: simulating events")
                : QApplication::translate("MainController", "Garvish"));
    }

private:
    QSystemTrayIcon& item_;
};

std::shared_ptr<MainController> MainController::create(MainControllerServices services) {
    std::shared_ptr<MainController> controller(new MainController(std::move(services)));
    controller->setUp();
    return controller;
}

MainController::MainController(MainControllerServices services)
    : services_(std::move(services)), answers_(*services_.engine) {}

MainController::~MainController() {
    mappingChanged_.reset();
    simulationStarted_.reset();
    simulationStopped_.reset();
    follower_.reset();
    context_.reset();
    presentation_.reset();
    statusIcon_.reset();
    if (statusItem_) statusItem_->hide();
    marker_.reset();
}

void MainController::setUp() {
    initMapperArtwork();
    context_ = std::make_unique<QObject>();
    window_ = std::make_unique<GXMainWindow>(services_.defaults, *services_.center);
    window_->deviceView()->setDelegate(weak_from_this());
    window_->outputView()->setDelegate(weak_from_this());

    showWorkspaceCommand();

    inputFrame_ = std::make_unique<QTimer>();
    inputFrame_->setSingleShot(true);
    QObject::connect(inputFrame_.get(), &QTimer::timeout, context_.get(),
                     [this] { showPendingInput(); });

    presentation_ = std::make_unique<ApplicationPresentation>(std::make_shared<Presenter>(*this),
                                                              *services_.loop, services_.defaults);
    auto sheets = std::make_shared<QtErrorSheetPresenter>(
        window_.get(), [w = window_.get()] { showAndRaise(w); });
    errors_ = std::make_unique<ErrorSheetQueue>(sheets);
    sheets->setQueue(errors_.get());

    // The tray item and its menu.
    statusItemMenu_ = std::make_unique<QMenu>();
    statusItemMenu_->setAccessibleName(QApplication::translate("MainController", "Garvish"));
    trayShowAction_ =
        statusItemMenu_->addAction(QApplication::translate("MainController", "Show Garvish"));
    // The controller's settings also from here: its own tray item may be switched off.
    trayControllerSettingsAction_ = statusItemMenu_->addAction(
        QApplication::translate("MainController", "Controller Settings..."));
    trayControllerSettingsAction_->setEnabled(false);
    traySimulateAction_ =
        statusItemMenu_->addAction(QApplication::translate("MainController", "Simulate Events"));
    traySimulateAction_->setCheckable(true);
    statusItemMenu_->addSeparator();
    QAction* trayQuit =
        statusItemMenu_->addAction(QApplication::translate("MainController", "Quit"));
    statusItem_ = std::make_unique<QSystemTrayIcon>();
    statusItem_->setContextMenu(statusItemMenu_.get());
    statusIcon_ = std::make_unique<StatusIconState>(std::make_shared<TrayIconView>(*statusItem_),
                                                    *services_.loop);
    window_->setWindowIcon(QIcon(iconPath(kStatusMenuIconImage)));

    QObject* ctx = context_.get();
    std::weak_ptr<MainController> weak = weak_from_this();
    auto with = [weak](auto action) {
        return [weak, action](auto&&...) {
            if (auto self = weak.lock()) action(*self);
        };
    };
    QObject::connect(trayShowAction_, &QAction::triggered, ctx,
                     with([](MainController& c) { c.reopen(); }));
    QObject::connect(statusItem_.get(), &QSystemTrayIcon::activated, ctx,
                     [weak](QSystemTrayIcon::ActivationReason reason) {
                         if (reason != QSystemTrayIcon::Trigger) return;
                         if (auto self = weak.lock()) self->reopen();
                     });
    QObject::connect(traySimulateAction_, &QAction::triggered, ctx, [weak](bool on) {
        if (auto self = weak.lock()) self->simulatingEventsChanged(on);
    });
    QObject::connect(trayQuit, &QAction::triggered, ctx, [] { QApplication::quit(); });
    QObject::connect(window_->quitAction(), &QAction::triggered, ctx, [] { QApplication::quit(); });
    // Toggled, not clicked: assistive technologies switch it through toggle(), which emits
    // no click. The engine's own changes come back here and stop there, nothing changing.
    QObject::connect(window_->simulatingEventsButton(), &QPushButton::toggled, ctx,
                     [weak](bool on) {
                         if (auto self = weak.lock()) self->simulatingEventsChanged(on);
                     });
    QObject::connect(window_->simulateEventsAction(), &QAction::triggered, ctx, [weak](bool on) {
        if (auto self = weak.lock()) self->simulatingEventsChanged(on);
    });
    QObject::connect(window_->showPointerMarkerAction(), &QAction::triggered, ctx, [weak](bool on) {
        if (auto self = weak.lock()) self->setPointerMarkerShown(on);
    });
    window_->showPointerMarkerAction()->setEnabled(static_cast<bool>(services_.makePointerMarker));
    window_->controllerSettingsAction()->setEnabled(false);
    for (QAction* item : {window_->controllerSettingsAction(), trayControllerSettingsAction_})
        QObject::connect(item, &QAction::triggered, ctx, with([](MainController& c) {
                             if (c.openControllerSettings_) c.openControllerSettings_();
                         }));
    QObject::connect(window_.get(), &GXMainWindow::closeRequested, ctx,
                     with([](MainController& c) { c.windowCloseRequested(); }));
    // The application becomes active through its main window: it is in front again. (On
    // Linux an application is activated through one of its windows; activating the
    // controller's window must not pull the main window over it.)
    QObject::connect(
        qGuiApp, &QGuiApplication::applicationStateChanged, ctx,
        [weak](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive) return;
            auto self = weak.lock();
            if (!self || QApplication::activeWindow() != self->window_.get()) return;
            self->presentation_->applicationWillBecomeActive(self->window_->isVisible());
        });
    // A logout ends the session: nothing may stay held. Quitting does the same.
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, ctx,
                     with([](MainController& c) { c.releaseHeldInput(); }));
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, ctx, with([](MainController& c) {
                         c.services_.engine->setSimulatingEvents(false);
                         c.services_.engine->stopHid();
                     }));

    follower_ = std::make_unique<GXAutomaticMappingSwitch>(services_.engine, services_.workspace,
                                                           *services_.center);
}

void MainController::setControllerSettingsOpener(std::function<void()> open) {
    openControllerSettings_ = std::move(open);
    window_->controllerSettingsAction()->setEnabled(static_cast<bool>(openControllerSettings_));
    trayControllerSettingsAction_->setEnabled(static_cast<bool>(openControllerSettings_));
}

void MainController::applicationWillFinishLaunching() {
    std::weak_ptr<MainController> weak = weak_from_this();
    const void* engine = services_.engine.get();
    mappingChanged_ = services_.center->observe<GXMappingChangedInfo>(
        kMappingChangedNotification, engine, [weak](const GXMappingChangedInfo& info) {
            if (auto self = weak.lock()) self->mappingDidChange(info);
        });
    simulationStarted_ = services_.center->addObserver(kEventSimulationStartedNotification, engine,
                                                       [weak](const Notification&) {
                                                           if (auto self = weak.lock())
                                                               self->eventSimulationChanged(true);
                                                       });
    simulationStopped_ = services_.center->addObserver(kEventSimulationStoppedNotification, engine,
                                                       [weak](const Notification&) {
                                                           if (auto self = weak.lock())
                                                               self->eventSimulationChanged(false);
                                                       });
    services_.engine->mappingList().load();
    showMappingName();
    statusIcon_->createStatusItem();
    // Shown also without a tray now: Qt puts it there once a tray comes up (a login start).
    statusItem_->show();
}

void MainController::applicationDidFinishLaunching(bool launchedAtLogin, bool trayOnly) {
    // Without a tray the window is the only way back: a login start shows it too.
    presentation_->applicationDidFinishLaunching(launchedAtLogin && trayAvailable(),
                                                 trayOnly && trayAvailable());
}

bool MainController::trayAvailable() const {
    return services_.trayAvailable || QSystemTrayIcon::isSystemTrayAvailable();
}

void MainController::reopen() { presentation_->applicationShouldHandleReopen(); }

void MainController::windowCloseRequested() {
    if (!trayAvailable()) {
        // Nowhere to come back from: the window goes to the taskbar instead (unless the
        // application is quitting, which closes every window first).
        QTimer::singleShot(0, window_.get(), [w = window_.get()] { w->showMinimized(); });
        return;
    }
    if (!otherVisibleUserWindows(window_.get()).isEmpty()) return;  // another window is open
    presentation_->applicationShouldTerminateAfterLastWindowClosed();
}

void MainController::showWorkspaceCommand() {
    if (services_.workspaceCommand.empty()) return;
    // Selectable, so that the command can be copied into a terminal.
    auto* notice = new QLabel(
        QApplication::translate("MainController",
                                "The mapping follows the application in front once you run: %1")
            .arg(QString::fromStdString(services_.workspaceCommand)));
    notice->setObjectName(QStringLiteral("workspaceCommandNotice"));
    notice->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    notice->setAccessibleName(
        QApplication::translate("MainController", "Following the application in front"));
    window_->statusBar()->addWidget(notice, 1);
}

void MainController::presentErrorSheet(const Error& error) { errors_->presentErrorSheet(error); }

void MainController::loadOutputForInput(const std::shared_ptr<GXInputPathElement>& input) {
    window_->outputView()->loadOutputForInput(answers_.outputForInput(input), input);
}

void MainController::simulatingEventsChanged(bool on) {
    services_.engine->setSimulatingEvents(on);
    // The switch shows the engine's state, also when nothing changed.
    eventSimulationChanged(services_.engine->simulatingEvents());
}

void MainController::eventSimulationChanged(bool on) {
    window_->simulatingEventsButton()->setChecked(on);
    window_->simulateEventsAction()->setChecked(on);
    traySimulateAction_->setChecked(on);
    if (on != statusIcon_->simulating()) {
        if (on)
            statusIcon_->eventSimulationStarted();
        else
            statusIcon_->eventSimulationStopped();
    }
}

void MainController::mappingDidChange(const GXMappingChangedInfo& info) {
    (void)info;
    showMappingName();
    statusIcon_->mappingDidChange(window_->isVisible());
    loadOutputForInput(window_->deviceView()->selectedHandler());
}

void MainController::showMappingName() {
    const auto& current = services_.engine->currentMapping();
    showMappingOnButton(window_->mappingButton(),
                        current ? QString::fromStdString(current->name()) : QString());
}

void MainController::setPointerMarkerShown(bool shown) {
    if (shown && !marker_ && services_.makePointerMarker) marker_ = services_.makePointerMarker();
    if (marker_) marker_->setEnabled(shown);
    // Where the desktop offers no overlay the marker stays off, and the item says so.
    window_->showPointerMarkerAction()->setChecked(pointerMarkerShown());
}

bool MainController::pointerMarkerShown() const { return marker_ && marker_->isEnabled(); }

void MainController::releaseHeldInput() {
    GXInputController& engine = *services_.engine;
    // Stopping input releases what its outputs hold; it starts again should the session go on.
    engine.stopHid();
    std::weak_ptr<MainController> weak = weak_from_this();
    services_.loop->post([weak] {
        auto self = weak.lock();
        if (!self) return;
        GXInputController& e = *self->services_.engine;
        if (e.simulatingEvents() || QGuiApplication::applicationState() == Qt::ApplicationActive)
            e.startHid();
    });
}

// --- The engine ---

void MainController::inputControllerDidAddDevice(GXInputController& controller,
                                                 const std::shared_ptr<GXDevice>& device) {
    window_->deviceView()->addedDeviceAtIndex(
        device, static_cast<std::uint64_t>(controller.devices().size() - 1));
}

void MainController::inputControllerDidRemoveDeviceAtIndex(GXInputController&, std::int64_t index) {
    window_->deviceView()->removedDeviceAtIndex(static_cast<std::uint64_t>(index));
}

void MainController::inputControllerDidInput(GXInputController&,
                                             const std::shared_ptr<GXInput>& node) {
    // The first input shows at once; those that follow within the same frame wait for it to
    // end, and only the newest of them shows. A held stick thus costs one repaint a frame.
    pendingInput_ = node;
    if (!inputFrame_->isActive()) showPendingInput();
}

void MainController::showPendingInput() {
    const std::shared_ptr<GXInput> node = pendingInput_.lock();
    pendingInput_.reset();
    if (!node) return;
    window_->deviceView()->expandAndSelectItem(node);
    loadOutputForInput(node);
    window_->outputView()->focusKey();
    const QScreen* screen = window_->screen();
    const double hz = screen && screen->refreshRate() >= 1.0 ? screen->refreshRate() : 60.0;
    inputFrame_->start(std::max(1, static_cast<int>(1000.0 / hz)));
}

void MainController::inputControllerDidStartHID(GXInputController&) {
    window_->deviceView()->hidStarted();
}

void MainController::inputControllerDidStopHID(GXInputController&) {
    pendingInput_.reset();  // its pad is gone with the others
    window_->deviceView()->hidStopped();
}

void MainController::inputControllerDidError(GXInputController&, const Error& error) {
    presentErrorSheet(error);
}

// --- The input tree ---

std::int64_t MainController::numberOfDevicesInDeviceList(InputTreeState&) {
    return answers_.numberOfDevicesInDeviceList();
}

GXDeviceViewControllerDelegate::Element MainController::deviceViewControllerDeviceForIndex(
    InputTreeState&, std::uint64_t index) {
    return answers_.deviceForIndex(index);
}

GXDeviceViewControllerDelegate::Element MainController::deviceViewControllerElementForUID(
    InputTreeState&, std::string_view uid) {
    return answers_.elementForUID(uid);
}

// A device or a branch shows an empty editor: only a leaf input has a binding.
void MainController::deviceViewControllerDidSelectDevice(InputTreeState& tree, const Element&) {
    loadOutputForInput(tree.selectedHandler());
}

void MainController::deviceViewControllerDidSelectBranch(InputTreeState& tree, const Element&) {
    loadOutputForInput(tree.selectedHandler());
}

void MainController::deviceViewControllerDidSelectHandler(InputTreeState& tree, const Element&) {
    loadOutputForInput(tree.selectedHandler());
}

void MainController::deviceViewControllerDidSelectNothing(InputTreeState&) {
    loadOutputForInput(nullptr);
}

// --- The output editor ---

std::shared_ptr<GXMapping> MainController::outputViewControllerMappingForIndex(
    OutputEditor&, std::uint64_t index) {
    return answers_.mappingForIndex(index);
}

void MainController::outputViewControllerSetOutputForInput(
    OutputEditor&, std::shared_ptr<GXOutput> output, std::shared_ptr<GXInputPathElement> input) {
    answers_.setOutputForInput(std::move(output), input);
}

}  // namespace garvish
