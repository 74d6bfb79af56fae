#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "driver/controller_panel.h"
#include "qt/autostart.h"

namespace garvish {

// The tray through QSystemTrayIcon (StatusNotifierItem where the desktop has a watcher,
// the XEmbed tray otherwise).
class QtStatusBar final : public StatusBar {
public:
    bool isAvailable() const override;
    std::unique_ptr<StatusItem> createItem(std::function<void()> settings) override;
};

// Window-modal alerts over `parent` (application-modal when it is hidden).
class QtAlertPresenter final : public AlertPresenter {
public:
    explicit QtAlertPresenter(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    int runModal(const Alert& alert) override;

private:
    QPointer<QWidget> parent_;
};

class QtApplicationControl final : public ApplicationControl {
public:
    // `arguments` are the ones this start was given (without the program).
    explicit QtApplicationControl(QStringList arguments) : arguments_(std::move(arguments)) {}
    std::string executablePath() const override;
    std::vector<std::string> arguments() const override;
    bool launchDetached(const std::vector<std::string>& argv) override;
    void terminate() override;
    void openURL(const std::string& url) override;

private:
    QStringList arguments_;
};

// Login items as an XDG autostart entry for this executable.
class AutostartLoginItems final : public LoginItems {
public:
    explicit AutostartLoginItems(Autostart autostart) : autostart_(std::move(autostart)) {}
    bool isLaunchAtStartup() const override { return autostart_.isLaunchAtStartup(); }
    Result<void> toggleLaunchAtStartup() override { return autostart_.toggleLaunchAtStartup(); }

private:
    Autostart autostart_;
};

}  // namespace garvish
