#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "driver/controller_panel.h"
#include "driver/driver_rules_check.h"
#include "driver/zuzoroz_oderez.h"
#include "foundation/run_loop.h"
#include "foundation/user_defaults.h"
#include "platform/administrator_runner.h"
#include "qt/instance_message.h"
#include "qt/single_instance.h"
#include "ui_app/mapper_application.h"

class QWidget;

namespace garvish {

// What the windowed start-up calls on, as small interfaces: the Linux and Qt services in the
// program (linux_windowed_services.h), recording doubles in its tests.

// One application per session.
class StartupInstance {
public:
    using Role = SingleInstance::Role;
    virtual ~StartupInstance() = default;
    // Becomes the primary instance, or hands `message` to the running one.
    virtual Role start(const InstanceMessage& message) = 0;
    // Why start() failed.
    virtual QString errorString() const = 0;
    // After HandedOver, the running one's answer to the message's commands.
    virtual InstanceReply reply() const = 0;
    // While a later start's message with commands is handled: the answer it gets.
    virtual void answerCommands(const InstanceReply& reply) = 0;
    // Runs `commands` on a garvish that serves the mapper on the session bus without holding
    // the instance (one started with --headless); none when there is no such garvish.
    virtual std::optional<InstanceReply> runOnBusMapper(const InstanceCommands& commands) = 0;
    // A later start's message goes to `handler`; none: it goes nowhere.
    virtual void setMessageHandler(std::function<void(const InstanceMessage&)> handler) = 0;
    // Messages that came before this are held; from now on they are handed on.
    virtual void startDelivering() = 0;
};

// The desktop as the controller's front end sees it.
class StartupDesktop {
public:
    virtual ~StartupDesktop() = default;
    virtual StatusBar& statusBar() = 0;
    virtual AlertPresenter& alerts() = 0;
    virtual ApplicationControl& application() = 0;
    virtual LoginItems& loginItems() = 0;
    // Where the installed help pages are, as an address.
    virtual std::string helpBaseURL() const = 0;
    // From now on alerts are sheets of `window`.
    virtual void showAlertsOver(QWidget* window) = 0;
    // Runs `bringForward`, which shows and activates windows for a later start, so that the
    // desktop lets them come to the front with that start's activation token (none: as the
    // desktop allows) and ends its launch.
    virtual void bringForwardWith(const QByteArray& activationToken,
                                  const std::function<void()>& bringForward) = 0;
};

// The controller's driver.
class StartupDriver {
public:
    virtual ~StartupDriver() = default;
    virtual ZuzorozOderez& frontEnd() = 0;
    virtual std::weak_ptr<ZuzorozOderez> frontEndPointer() = 0;
    // Opens the controller if it is here and starts reading.
    virtual void start() = 0;
};

// The mapper with its windows over its engine.
class StartupMapper {
public:
    virtual ~StartupMapper() = default;
    virtual MapperApplication& windows() = 0;
};

// Everything the start-up makes or asks, in the order it asks. What a primary start makes
// (the loop, the stop signals, the settings, the desktop) is made at the first call and
// lives as long as the services; a start that was handed over makes none of it.
class WindowedStartupServices {
public:
    virtual ~WindowedStartupServices() = default;

    virtual StartupInstance& instance() = 0;

    virtual RunLoop& runLoop() = 0;
    // SIGINT and SIGTERM go to `onSignal` on the run loop from now on.
    virtual void watchStopSignals(std::function<void(int signal)> onSignal) = 0;
    virtual UserDefaults& settings() = 0;
    virtual StartupDesktop& desktop() = 0;

    // None when USB cannot be used at all (the reason is told where the user sees it).
    virtual std::unique_ptr<StartupDriver> createDriver(ControllerPanelServices panel,
                                                        bool trace) = 0;
    // The installed device rules as they are now.
    virtual RulesCheckResult checkDriverRules() = 0;
    // Runs the rules' installer with administrator rights.
    virtual AdministratorRunner& administrator() = 0;
    // The installer that fits the running program.
    virtual std::string rulesInstaller() = 0;
    // `openControllerSettings`: none without the driver.
    virtual std::unique_ptr<StartupMapper> createMapper(
        bool trayAvailable, std::function<void()> openControllerSettings) = 0;

    // Runs the main loop until the application quits; answers its exit status.
    virtual int runMainLoop() = 0;
    virtual void quitMainLoop() = 0;
    // Ends the process as the signal's default action does.
    virtual void endAsSignalled(int signal) = 0;
};

}  // namespace garvish
