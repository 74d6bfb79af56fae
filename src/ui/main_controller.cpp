#include "ui/main_controller.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>

#include "mapping/mapping.h"
#include "qt/mapping_button_text.h"
#include "qt/user_windows.h"
#include "ui/device_view_controller.h"
#include "ui/engine_reports_view.h"
#include "ui/main_window.h"
#include "ui/mapper_tray_item.h"
#include "ui/output_view_controller.h"
#include "ui/sheet_presenter.h"

static void initMapperArtwork() { Q_INIT_RESOURCE(mapper); }

namespace garvish {

namespace {
// Set once the user was told, at the first close without a tray, how to get the window back.
constexpr const char* kClosingWithoutTrayExplainedKey = "closing without tray explained";
}  // namespace

// Foreground application or tray element, as a Linux desktop shows it: the main window with
// its taskbar entry, or no window at all and the tray item.
class MainController::Presenter final : public ApplicationPresenter {
public:
    explicit Presenter(GXMainWindow& window) : window_(window) {}
    void makeForegroundApplication() override {}
    void makeBackgroundElement() override { hideApplication(); }
    void activateApplication() override { window_.activateWindow(); }
    void showMainWindow() override { showAndRaise(&window_); }
    void hideApplication() override {
        // The tray items' own windows stay: they are the way back.
        for (QWidget* widget : otherVisibleUserWindows(nullptr)) widget->hide();
    }

private:
    GXMainWindow& window_;
};

MainController::MainController(MainControllerServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    initMapperArtwork();
    window_ = std::make_unique<GXMainWindow>(services_.defaults, *services_.center);
    answers_ = std::make_shared<MainControllerAnswers>(
        *services_.engine, [this](const auto& input) { showBinding(input); });
    window_->deviceView()->setDelegate(answers_);
    window_->outputView()->setDelegate(answers_);
    showWorkspaceCommand();

    presentation_ = std::make_unique<ApplicationPresentation>(std::make_shared<Presenter>(*window_),
                                                              *services_.loop, services_.defaults);
    auto sheets =
        std::make_shared<QtSheetPresenter>(window_.get(), [w = window_.get()] { showAndRaise(w); });
    sheets_ = std::make_unique<SheetQueue>(sheets);
    sheets->setQueue(sheets_.get());
    engineReports_ = std::make_shared<EngineReportsView>(
        *window_, [this](const Error& error) { presentErrorSheet(error); },
        [this](const auto& input) { showBinding(input); });
    services_.engine->setDelegate(engineReports_);

    tray_ = new MapperTrayItem(*services_.loop, this);
    window_->setWindowIcon(QIcon(trayIconPath(kStatusMenuIconImage)));
    connectControls();
    follower_ = std::make_unique<GXAutomaticMappingSwitch>(services_.engine, services_.workspace,
                                                           *services_.center);
}

MainController::~MainController() {
    mappingChanged_.reset();
    simulationStarted_.reset();
    simulationStopped_.reset();
    follower_.reset();
    presentation_.reset();
    marker_.reset();
}

void MainController::connectControls() {
    connect(tray_, &MapperTrayItem::showRequested, this, &MainController::reopen);
    connect(tray_, &MapperTrayItem::simulatingEventsToggled, this,
            &MainController::simulatingEventsChanged);
    connect(window_->quitAction(), &QAction::triggered, qApp, &QCoreApplication::quit);
    // Toggled, not clicked: assistive technologies switch it through toggle(), which emits
    // no click. The engine's own changes come back here and stop there, nothing changing.
    connect(window_->simulatingEventsButton(), &QPushButton::toggled, this,
            &MainController::simulatingEventsChanged);
    connect(window_->simulateEventsAction(), &QAction::triggered, this,
            &MainController::simulatingEventsChanged);
    connect(window_->showPointerMarkerAction(), &QAction::triggered, this,
            &MainController::setPointerMarkerShown);
    window_->showPointerMarkerAction()->setEnabled(static_cast<bool>(services_.makePointerMarker));
    if (!services_.makePointerMarker && services_.waylandSession) window_->explainNoPointerMarker();
    window_->controllerSettingsAction()->setEnabled(false);
    const auto openControllerSettings = [this] {
        if (openControllerSettings_) openControllerSettings_();
    };
    connect(window_->controllerSettingsAction(), &QAction::triggered, this, openControllerSettings);
    connect(tray_, &MapperTrayItem::controllerSettingsRequested, this, openControllerSettings);
    connect(window_.get(), &GXMainWindow::closeRequested, this,
            &MainController::windowCloseRequested);
    // The application becomes active through its main window: it is in front again. (On
    // Linux an application is activated through one of its windows; activating the
    // controller's window must not pull the main window over it.)
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state != Qt::ApplicationActive || QApplication::activeWindow() != window_.get())
                    return;
                presentation_->applicationWillBecomeActive(window_->isVisible());
            });
    // A logout ends the session: nothing may stay held. Quitting does the same.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &MainController::releaseHeldInput);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        services_.engine->setSimulatingEvents(false);
        services_.engine->stopHid();
    });
}

void MainController::setControllerSettingsOpener(std::function<void()> open) {
    openControllerSettings_ = std::move(open);
    window_->controllerSettingsAction()->setEnabled(static_cast<bool>(openControllerSettings_));
    tray_->setControllerSettingsEnabled(static_cast<bool>(openControllerSettings_));
}

void MainController::applicationWillFinishLaunching() {
    const void* engine = services_.engine.get();
    mappingChanged_ = services_.center->addObserver(
        kMappingChangedNotification, engine, [this](const Notification& notification) {
            const auto* info = notification.payloadAs<GXMappingChangedInfo>();
            mappingDidChange(info && info->byLayer);
        });
    simulationStarted_ = services_.center->addObserver(
        kEventSimulationStartedNotification, engine,
        [this](const Notification&) { eventSimulationChanged(true); });
    simulationStopped_ = services_.center->addObserver(
        kEventSimulationStoppedNotification, engine,
        [this](const Notification&) { eventSimulationChanged(false); });
    services_.engine->mappingList().load();
    showMappingName();
    // On X11 a tray that comes up later (a login start) takes the item then. A Wayland
    // session's tray is there at the start or not at all for this process: no item, and no
    // warning from Qt's X11 tray code, where there is none.
    if (trayAvailable() || QGuiApplication::platformName() != QLatin1String("wayland"))
        tray_->show();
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
        if (!services_.defaults->boolForKey(kClosingWithoutTrayExplainedKey))
            explainClosingWithoutTray();
        else
            leaveWithoutTray();
        return;
    }
    if (!otherVisibleUserWindows(window_.get()).isEmpty()) return;  // another window is open
    presentation_->applicationShouldTerminateAfterLastWindowClosed();
}

void MainController::leaveWithoutTray() {
    // The window is already hidden; where the window manager minimizes, it comes back
    // minimized (unless the application is quitting, which closes every window first).
    if (!services_.windowsMinimize) return;
    QTimer::singleShot(0, window_.get(), [w = window_.get()] { w->showMinimized(); });
}

void MainController::explainClosingWithoutTray() {
    (void)services_.defaults->setObjectForKey(kClosingWithoutTrayExplainedKey, true);
    // Its own window: the main one is closed. Not modal, so that mapping goes on unhindered.
    auto* box = new QMessageBox(QMessageBox::Information,
                                QApplication::translate("MainController", "Garvish Keeps Running"),
                                closedWithoutTrayText(services_.windowsMinimize));
    box->setObjectName(QStringLiteral("closedWithoutTrayNotice"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* keep = box->addButton(QApplication::translate("MainController", "Keep Running"),
                                       QMessageBox::AcceptRole);
    QPushButton* quit = box->addButton(QApplication::translate("MainController", "Quit Garvish"),
                                       QMessageBox::DestructiveRole);
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    connect(box, &QMessageBox::finished, this, [this, box, quit] {
        if (box->clickedButton() == quit)
            window_->quitAction()->trigger();
        else
            leaveWithoutTray();
    });
    box->open();
}

QString MainController::closedWithoutTrayText(bool windowsMinimize) {
    const QString goesOn = QApplication::translate(
        "MainController",
        "Garvish goes on running without its window: the mapping in effect and event "
        "simulation stay as they are. This desktop shows no tray, so there is no tray item.");
    const QString back =
        windowsMinimize
            ? QApplication::translate(
                  "MainController",
                  "The window waits among the minimized windows. Starting Garvish "
                  "again (from the applications menu, or by running garvish) "
                  "also brings it back.")
            : QApplication::translate("MainController",
                                      "To get the window back, start Garvish again: from the "
                                      "applications menu, or by running garvish.");
    return goesOn + QStringLiteral("\n\n") + back;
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

void MainController::presentErrorSheet(const Error& error) { sheets_->presentErrorSheet(error); }

void MainController::showBinding(const std::shared_ptr<GXInputPathElement>& input) {
    window_->outputView()->loadOutputForInput(answers_->outputForInput(input), input);
}

void MainController::simulatingEventsChanged(bool on) {
    services_.engine->setSimulatingEvents(on);
    // The switch shows the engine's state, also when nothing changed.
    eventSimulationChanged(services_.engine->simulatingEvents());
}

void MainController::eventSimulationChanged(bool on) {
    window_->simulatingEventsButton()->setChecked(on);
    window_->simulateEventsAction()->setChecked(on);
    tray_->setSimulating(on);
}

void MainController::mappingDidChange(bool byLayer) {
    showMappingName();
    // A layer comes and goes with a button: the window shows it, the tray does not blink.
    if (!byLayer) tray_->statusIcon().mappingDidChange(window_->isVisible());
    showBinding(window_->deviceView()->selectedHandler());
}

void MainController::showMappingName() {
    const auto& current = services_.engine->currentMapping();
    showMappingOnButton(window_->mappingButton(),
                        current ? QString::fromStdString(current->name()) : QString());
}

void MainController::setPointerMarkerShown(bool shown) {
    // Asked for (--pointer-marker) where there can be none: said once, in the window.
    if (shown && !services_.makePointerMarker && services_.waylandSession &&
        !noPointerMarkerSaid_) {
        noPointerMarkerSaid_ = true;
        presentErrorSheet(Error::errorWithDomainCodeDescription(
            "Garvish", 0, GXMainWindow::noPointerMarkerReason().toStdString()));
    }
    if (shown && !marker_ && services_.makePointerMarker) marker_ = services_.makePointerMarker();
    if (marker_) marker_->setEnabled(shown);
    // Where the desktop offers no overlay the marker stays off, and the item says so.
    window_->showPointerMarkerAction()->setChecked(pointerMarkerShown());
}

bool MainController::pointerMarkerShown() const { return marker_ && marker_->isEnabled(); }

void MainController::releaseHeldInput() {
    // Stopping input releases what its outputs hold; it starts again should the session go on.
    services_.engine->stopHid();
    services_.loop->post([self = QPointer<MainController>(this)] {
        if (!self) return;
        GXInputController& e = *self->services_.engine;
        if (e.simulatingEvents() || QGuiApplication::applicationState() == Qt::ApplicationActive)
            e.startHid();
    });
}

}  // namespace garvish
