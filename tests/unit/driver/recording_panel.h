/*
 * Stands in for the window, tray, login items, alerts and application control, so that panel code
 * can run in a test without a desktop. Calls made by the code under test are written into public
 * fields, which the test reads afterwards; other fields are set beforehand to script the answers.
 * One struct owns a double of each kind and hands out pointers to them.
 */
#pragma once

// Recording doubles of the window-system services the front end uses.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver/controller_panel.h"

namespace garvish::test {

struct RecordingPanelView final : ControllerPanelView {
    // A value the panel would not set, so a test can tell an untouched window from an updated one.
    std::string statusText = "(initial)";
    std::map<PanelCheckBox, bool> checked;
    std::map<PanelCheckBox, bool> enabled;
    // Used in both directions: the panel's texts land here and are read back from here, so a test
    // can assign them to act as a user typing.
    std::string vendorField, productField;
    int pictureChanges = 0;
    int broughtToFront = 0;

    void setConnectionStatusText(const std::string& text) override { statusText = text; }
    void setCheckBoxState(PanelCheckBox box, bool on) override { checked[box] = on; }
    void setCheckBoxEnabled(PanelCheckBox box, bool on) override { enabled[box] = on; }
    void setIdentifierTexts(const std::string& v, const std::string& p) override {
        vendorField = v;
        productField = p;
    }
    std::string vendorIDText() const override { return vendorField; }
    std::string productIDText() const override { return productField; }
    void picturesChanged() override { ++pictureChanges; }
    void bringToFront() override { ++broughtToFront; }
};

// A tray whose items write into shared records, so that a test sees items come and go.
struct RecordingStatusBar final : StatusBar {
    struct Item {
        bool alive = true;
        StatusImage image = StatusImage::Disconnected;
        // Needed because the image starts as Disconnected, which alone would not show whether it
        // was ever set.
        bool hasImage = false;
        std::string toolTip, firstTitle;
        std::function<void()> settings;
    };
    struct Handle final : StatusItem {
        std::shared_ptr<Item> item;
        explicit Handle(std::shared_ptr<Item> i) : item(std::move(i)) {}
        // The item is shared with the list in the status bar, so its last texts can still be read
        // after the handle is gone.
        ~Handle() override { item->alive = false; }
        void setImage(StatusImage image) override {
            item->image = image;
            item->hasImage = true;
        }
        void setToolTip(const std::string& t) override { item->toolTip = t; }
        void setFirstItemTitle(const std::string& t) override { item->firstTitle = t; }
    };

    bool available = true;
    // In order of creation and never shortened; removed items stay with alive set to false.
    std::vector<std::shared_ptr<Item>> created;

    bool isAvailable() const override { return available; }
    std::unique_ptr<StatusItem> createItem(std::function<void()> settings) override {
        auto item = std::make_shared<Item>();
        item->settings = std::move(settings);
        created.push_back(item);
        return std::make_unique<Handle>(item);
    }
    int aliveCount() const {
        int n = 0;
        // Adds 1 for true and 0 for false: three items created and one destroyed give 2.
        for (const auto& i : created) n += i->alive;
        return n;
    }
};

struct RecordingLoginItems final : LoginItems {
    bool on = false;
    int toggles = 0;
    // Why the next toggles fail, when they do.
    std::optional<Error> failure;
    bool isLaunchAtStartup() const override { return on; }
    Result<void> toggleLaunchAtStartup() override {
        // Counted before the failure check, so failed attempts show too. A failure leaves the
        // setting as it was and repeats until the test clears it.
        ++toggles;
        if (failure) return *failure;
        on = !on;
        return success();
    }
};

struct ScriptedAlerts final : AlertPresenter {
    // Returned at once for every alert until the test changes it, so nothing waits for a user.
    int answer = 0;
    std::vector<Alert> shown;
    int runModal(const Alert& alert) override {
        shown.push_back(alert);
        return answer;
    }
};

struct RecordingApplication final : ApplicationControl {
    std::string executable = "/usr/bin/garvish";
    std::vector<std::string> args;
    std::vector<std::vector<std::string>> launched;
    int terminated = 0;
    std::vector<std::string> opened;

    std::string executablePath() const override { return executable; }
    std::vector<std::string> arguments() const override { return args; }
    // Starts no process and reports success, just as terminate only counts; the code under test
    // carries on after either call.
    bool launchDetached(const std::vector<std::string>& argv) override {
        launched.push_back(argv);
        return true;
    }
    void terminate() override { ++terminated; }
    void openURL(const std::string& url) override { opened.push_back(url); }
};

// All of them, and the services struct that points at them.
struct RecordingPanelServices {
    RecordingPanelView view;
    RecordingStatusBar statusBar;
    RecordingLoginItems loginItems;
    ScriptedAlerts alerts;
    RecordingApplication application;

    // The result points into this object and at the caller's loop, so the pointers hold only while
    // this object stays where it is.
    ControllerPanelServices services(RunLoop& loop) {
        ControllerPanelServices s;
        s.loop = &loop;
        s.view = &view;
        s.statusBar = &statusBar;
        s.loginItems = &loginItems;
        s.alerts = &alerts;
        s.application = &application;
        s.defaultHelpBaseURL = "file:///usr/share/doc/garvish";
        return s;
    }
};

}  // namespace garvish::test
