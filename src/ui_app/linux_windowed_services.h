#pragma once

#include <QStringList>
#include <memory>

#include "linux_app/launch_options.h"
#include "ui_app/windowed_startup_services.h"

namespace garvish {

class JsonFileUserDefaults;
class PkexecRunner;
class QtRunLoop;
class StopSignals;

// The windowed start-up's services on the real system: the session's single instance, Qt's
// event loop, the settings file, the tray, alerts and autostart entry through Qt, the
// driver on libusb and /dev/uinput, the device rules on disk and their repair through
// pkexec, and the mapper on the desktop's game pads.
class LinuxWindowedServices final : public WindowedStartupServices {
public:
    // `arguments`: this start's options, for a relaunch.
    LinuxWindowedServices(QStringList arguments, ProgramPaths paths);
    ~LinuxWindowedServices() override;

    StartupInstance& instance() override;
    RunLoop& runLoop() override;
    void watchStopSignals(std::function<void(int signal)> onSignal) override;
    UserDefaults& settings() override;
    StartupDesktop& desktop() override;
    std::unique_ptr<StartupDriver> createDriver(ControllerPanelServices panel, bool trace) override;
    RulesCheckResult checkDriverRules() override;
    AdministratorRunner& administrator() override;
    std::string rulesInstaller() override;
    std::unique_ptr<StartupMapper> createMapper(
        bool trayAvailable, std::function<void()> openControllerSettings) override;
    int runMainLoop() override;
    void quitMainLoop() override;
    void endAsSignalled(int signal) override;

private:
    class Instance;
    class Desktop;

    QStringList arguments_;
    ProgramPaths paths_;
    // Made in this order and gone in reverse: the instance goes last.
    std::unique_ptr<Instance> instance_;
    std::unique_ptr<QtRunLoop> loop_;
    std::unique_ptr<StopSignals> stopSignals_;
    std::unique_ptr<JsonFileUserDefaults> defaults_;
    std::unique_ptr<Desktop> desktop_;
    std::unique_ptr<PkexecRunner> administrator_;
};

}  // namespace garvish
