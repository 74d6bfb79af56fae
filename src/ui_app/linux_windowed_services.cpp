/*
 * Supplies the start-up of the windowed program with its Linux services. The accessors that return
 * references make their object on the first call and hand out the same one afterwards, so the
 * order of the first calls decides the order of creation. createDriver() and createMapper()
 * instead pass ownership to the caller, and give what they make references to the run loop and
 * settings owned here. The nested classes mostly adapt Qt and driver types to the interfaces that
 * the start-up code knows.
 */
#include "ui_app/linux_windowed_services.h"

#include <QApplication>

#include "controller_ui/qt_panel_services.h"
#include "driver/driver_permissions.h"
#include "foundation/user_defaults.h"
#include "linux_app/driver_host.h"
#include "linux_app/mapper_bus_client.h"
#include "linux_app/stop_signals.h"
#include "platform/linux/system/pkexec_runner.h"
#include "platform/linux/x11/x11_startup_notification.h"
#include "qt/autostart.h"
#include "qt/qt_run_loop.h"
#include "qt/single_instance.h"
#include "ui_app/windowed_mapper.h"

namespace garvish {

// The session's single instance; a later start's messages go to the handler of the moment.
class LinuxWindowedServices::Instance final : public StartupInstance {
public:
    Instance() {
        // The connection's context is instance_ itself, so it ends with that object. The lambda
        // reads handler_ at each message, so a handler set later takes effect without connecting
        // again.
        QObject::connect(&instance_, &SingleInstance::messageReceived, &instance_,
                         [this](const InstanceMessage& message) {
                             // A message that arrives while no handler is set is dropped.
                             if (handler_) handler_(message);
                         });
    }
    Role start(const InstanceMessage& message) override { return instance_.start(message); }
    InstanceReply reply() const override { return instance_.reply(); }
    void answerCommands(const InstanceReply& reply) override { instance_.answerCommands(reply); }
    std::optional<InstanceReply> runOnBusMapper(const InstanceCommands& commands) override {
        MapperBusCommands asked;
        // An absent mapping stays absent, so it is not confused with an empty name.
        if (commands.mapping) asked.mapping = commands.mapping->toStdString();
        asked.simulate = commands.simulate;
        asked.status = commands.status;
        const std::optional<MapperBusAnswer> answer = runCommandsOnBusMapper(asked);
        // No answer from the bus is passed on as no reply, which the caller can tell from a reply
        // with any status.
        if (!answer) return std::nullopt;
        return InstanceReply{answer->status, QString::fromStdString(answer->text)};
    }
    QString errorString() const override { return instance_.errorString(); }
    void setMessageHandler(std::function<void(const InstanceMessage&)> handler) override {
        handler_ = std::move(handler);
    }
    void startDelivering() override { instance_.startDelivering(); }

private:
    SingleInstance instance_;
    std::function<void(const InstanceMessage&)> handler_;
};

// The tray, alerts, the running application and its autostart entry through Qt.
class LinuxWindowedServices::Desktop final : public StartupDesktop {
public:
    Desktop(QStringList arguments, std::string docFolder)
        : application_(std::move(arguments)),
          loginItems_(Autostart(Autostart::defaultFolder(), Autostart::runningExecutable())),
          docFolder_(std::move(docFolder)) {}
    StatusBar& statusBar() override { return statusBar_; }
    AlertPresenter& alerts() override { return alerts_; }
    ApplicationControl& application() override { return application_; }
    LoginItems& loginItems() override { return loginItems_; }
    std::string helpBaseURL() const override { return "file://" + docFolder_; }
    void showAlertsOver(QWidget* window) override { alerts_.setParent(window); }
    void bringForwardWith(const QByteArray& activationToken,
                          const std::function<void()>& bringForward) override {
        // Without a token there is nothing to hand over, and the environment is left alone.
        if (activationToken.isEmpty()) {
            bringForward();
            return;
        }
        if (QGuiApplication::platformName() == QLatin1String("wayland")) {
            // Qt's Wayland shell activates a window with the token this variable holds, and
            // takes it; what is left of it is no one's after this.
            qputenv("XDG_ACTIVATION_TOKEN", activationToken);
            // Has to run while the variable is set, so the window must be activated within this
            // call and not from a later event.
            bringForward();
            // Child processes inherit the environment, so one started later would otherwise
            // receive a token meant for this window.
            qunsetenv("XDG_ACTIVATION_TOKEN");
            return;
        }
        bringForward();
        // On X11 the window comes forward first, and only then is the launcher's start-up sequence
        // completed. On a platform that is neither this nor Wayland the token goes unused.
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            completeX11StartupNotification(activationToken.toStdString());
    }

private:
    QtStatusBar statusBar_;
    QtAlertPresenter alerts_;
    QtApplicationControl application_;
    AutostartLoginItems loginItems_;
    std::string docFolder_;
};

namespace {

// The driver on libusb and /dev/uinput.
class HostedDriver final : public StartupDriver {
public:
    // Takes over the host, so it lives as long as the driver object that the start-up code holds.
    // Creating the driver does not call start(); that is a step of its own.
    explicit HostedDriver(std::unique_ptr<DriverHost> host) : host_(std::move(host)) {}
    ZuzorozOderez& frontEnd() override { return host_->frontEnd(); }
    std::weak_ptr<ZuzorozOderez> frontEndPointer() override { return host_->frontEndPointer(); }
    void start() override { host_->start(); }

private:
    std::unique_ptr<DriverHost> host_;
};

}  // namespace

LinuxWindowedServices::LinuxWindowedServices(QStringList arguments, ProgramPaths paths)
    : arguments_(std::move(arguments)), paths_(std::move(paths)) {}

// Defined here because Instance and Desktop are complete types only in this file, and deleting
// them through their smart pointers needs that.
LinuxWindowedServices::~LinuxWindowedServices() = default;

StartupInstance& LinuxWindowedServices::instance() {
    if (!instance_) instance_ = std::make_unique<Instance>();
    return *instance_;
}

RunLoop& LinuxWindowedServices::runLoop() {
    if (!loop_) loop_ = std::make_unique<QtRunLoop>();
    return *loop_;
}

void LinuxWindowedServices::watchStopSignals(std::function<void(int signal)> onSignal) {
    // Makes the run loop if there is none yet. A second call replaces the watcher, and the new one
    // is built before the old one is destroyed.
    stopSignals_ = std::make_unique<StopSignals>(runLoop(), std::move(onSignal));
}

UserDefaults& LinuxWindowedServices::settings() {
    if (!defaults_)
        defaults_ = std::make_unique<JsonFileUserDefaults>(JsonFileUserDefaults::defaultPath());
    return *defaults_;
}

StartupDesktop& LinuxWindowedServices::desktop() {
    if (!desktop_) desktop_ = std::make_unique<Desktop>(arguments_, paths_.docFolder);
    return *desktop_;
}

std::unique_ptr<StartupDriver> LinuxWindowedServices::createDriver(ControllerPanelServices panel,
                                                                   bool trace) {
    auto host = DriverHost::create(runLoop(), settings(), NotificationCenter::defaultCenter(),
                                   std::move(panel), trace);
    // A host that could not be created gives a null driver, which the caller has to check for
    // before using it.
    if (!host) return nullptr;
    return std::make_unique<HostedDriver>(std::move(host));
}

RulesCheckResult LinuxWindowedServices::checkDriverRules() {
    // Qualified because inside the class the bare name finds this method, which takes no
    // arguments, and hides the free function.
    return garvish::checkDriverRules(DriverRulesLayout::installed(), systemFileStatus());
}

AdministratorRunner& LinuxWindowedServices::administrator() {
    if (!administrator_) administrator_ = std::make_unique<PkexecRunner>();
    return *administrator_;
}

std::string LinuxWindowedServices::rulesInstaller() {
    // applicationFilePath() needs the application object, so this may be called only once that
    // exists.
    return DriverPermissions::installerFor(QCoreApplication::applicationFilePath().toStdString(),
                                           paths_.buildProgram, paths_.buildRulesInstaller,
                                           paths_.installedRulesInstaller);
}

std::unique_ptr<StartupMapper> LinuxWindowedServices::createMapper(
    bool trayAvailable, std::function<void()> openControllerSettings) {
    return WindowedMapper::create(runLoop(), settings(), NotificationCenter::defaultCenter(),
                                  trayAvailable, std::move(openControllerSettings));
}

// Blocks until the loop is ended and returns its exit code; quitMainLoop() ends it with 0.
int LinuxWindowedServices::runMainLoop() { return QApplication::exec(); }

void LinuxWindowedServices::quitMainLoop() { QApplication::quit(); }

// Without the namespace this would call itself without end.
void LinuxWindowedServices::endAsSignalled(int signal) { garvish::endAsSignalled(signal); }

}  // namespace garvish
