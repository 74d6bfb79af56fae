#pragma once

// A private session bus (its own dbus-daemon) and a pretend desktop shell on it, KWin or GNOME
// Shell, that answers what garvish asks of the real one and can send window reports as the
// shell's script or extension would.

#include <sys/types.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace garvish::waylandtest {

class PrivateSessionBus {
public:
    // Starts dbus-daemon and points `variable` of this process at it: the session bus, or
    // DBUS_SYSTEM_BUS_ADDRESS for a stand-in system bus.
    explicit PrivateSessionBus(const char* variable = "DBUS_SESSION_BUS_ADDRESS");
    ~PrivateSessionBus();
    const std::string& failure() const { return failure_; }

private:
    pid_t daemon_ = 0;
    std::string failure_;
};

class FakeDesktopShell {
public:
    enum class Kind { KWin, GnomeShell };

    // Takes the shell's bus name on the session bus; runs on a thread of its own, as the real
    // shell is another process.
    FakeDesktopShell(Kind kind, int gnomeExtensionState = 1);
    ~FakeDesktopShell();
    bool ok() const { return ok_; }

    // Sends reports (one JSON array [method, arguments...] per line, as the KWin script
    // harness prints them) to garvish without waiting for answers.
    void sendReports(const std::string& lines);

    struct Record {
        std::string loadedPath, loadedName, unloadedName;
        bool ran = false;
        std::string scriptText;  // the file's content when it was run
    };
    Record record();

    // What KWin does with the script: set by the test (the harness's output for it).
    std::string (*runScript)(const std::string& path) = nullptr;

private:
    void loop();
    void sendPending();

    Kind kind_;
    int extensionState_;
    sd_bus* bus_ = nullptr;
    std::vector<sd_bus_slot*> slots_;
    bool ok_ = false;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    Record record_;
    std::vector<std::vector<std::string>> pending_;
    std::thread thread_;

public:
    // The bus's callbacks.
    static int onLoadScript(sd_bus_message*, void*, sd_bus_error*);
    static int onUnloadScript(sd_bus_message*, void*, sd_bus_error*);
    static int onRun(sd_bus_message*, void*, sd_bus_error*);
    static int onExtensionInfo(sd_bus_message*, void*, sd_bus_error*);
};

}  // namespace garvish::waylandtest
