/*
 * Starts a dbus-daemon for a test and plays KWin or GNOME Shell on that bus. Each pretend shell
 * owns one connection, which its own thread processes from the end of the constructor until the
 * destructor joins it. The bus callbacks run on that thread and write what they are asked into a
 * record; the test reads copies of it. Reports travel the other way: sendReports queues them under
 * the mutex, and the thread turns them into method calls.
 */
#include "fake_desktop_shell.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace garvish::waylandtest {

// The daemon prints its address on a pipe and the constructor blocks until that line ends, so a
// client can connect as soon as it returns. A failed fork or exec shows up as an empty address.
PrivateSessionBus::PrivateSessionBus(const char* variable) {
    int out[2];
    if (pipe(out) != 0) {
        failure_ = "no pipe";
        return;
    }
    daemon_ = fork();
    if (daemon_ == 0) {
        // Descriptor 1 becomes the pipe, which is where --print-address=1 writes.
        dup2(out[1], 1);
        unsetenv("XDG_RUNTIME_DIR");
        close(out[0]);
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile",
               "--print-address=1", nullptr);
        _exit(127);
    }
    // With this end still open here, the read below would never see end of file if the daemon
    // exits without printing.
    close(out[1]);
    std::string address;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') address += c;
    close(out[0]);
    if (address.empty()) {
        failure_ = "dbus-daemon did not start";
        return;
    }
    setenv(variable, address.c_str(), 1);
}

PrivateSessionBus::~PrivateSessionBus() {
    // After a failed pipe or fork the value is 0 or -1, and kill would then signal the whole
    // process group or every process it may reach.
    if (daemon_ > 0) {
        kill(daemon_, SIGTERM);
        waitpid(daemon_, nullptr, 0);
    }
}

namespace {

const sd_bus_vtable kScriptingVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("loadScript", "ss", "i", &FakeDesktopShell::onLoadScript, 0),
    SD_BUS_METHOD("unloadScript", "s", "b", &FakeDesktopShell::onUnloadScript, 0),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable kScriptVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("run", "", "", &FakeDesktopShell::onRun, 0),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable kExtensionsVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetExtensionInfo", "s", "a{sv}", &FakeDesktopShell::onExtensionInfo, 0),
    SD_BUS_VTABLE_END,
};

}  // namespace

FakeDesktopShell::FakeDesktopShell(Kind kind, int gnomeExtensionState)
    : kind_(kind), extensionState_(gnomeExtensionState) {
    if (sd_bus_open_user(&bus_) < 0) return;
    sd_bus_slot* slot = nullptr;
    if (kind == Kind::KWin) {
        sd_bus_add_object_vtable(bus_, &slot, "/Scripting", "org.kde.kwin.Scripting",
                                 kScriptingVtable, this);
        slots_.push_back(slot);
        // The 7 in this path is the script id that onLoadScript returns.
        sd_bus_add_object_vtable(bus_, &slot, "/Scripting/Script7", "org.kde.kwin.Script",
                                 kScriptVtable, this);
        slots_.push_back(slot);
    } else {
        sd_bus_add_object_vtable(bus_, &slot, "/org/gnome/Shell", "org.gnome.Shell.Extensions",
                                 kExtensionsVtable, this);
        slots_.push_back(slot);
    }
    // The name is requested after the objects are registered, so whoever finds the name also finds
    // them.
    ok_ =
        sd_bus_request_name(bus_, kind == Kind::KWin ? "org.kde.KWin" : "org.gnome.Shell", 0) >= 0;
    thread_ = std::thread([this] { loop(); });
}

FakeDesktopShell::~FakeDesktopShell() {
    // The thread must have ended before the slots and the connection it uses are released.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (sd_bus_slot* slot : slots_) sd_bus_slot_unref(slot);
    if (bus_) sd_bus_flush_close_unref(bus_);
}

FakeDesktopShell::Record FakeDesktopShell::record() {
    std::lock_guard lock(mutex_);
    return record_;
}

void FakeDesktopShell::sendReports(const std::string& lines) {
    std::istringstream in(lines);
    std::string line;
    std::lock_guard lock(mutex_);
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        // The line ["WindowActivated","14","","Gimp","12","GIMP"] becomes six strings: the method
        // name, then its five arguments.
        pending_.push_back(nlohmann::json::parse(line).get<std::vector<std::string>>());
    }
}

void FakeDesktopShell::loop() {
    while (!stop_) {
        while (sd_bus_process(bus_, nullptr) > 0) {
        }
        sendPending();
        // Waits at most 10 ms (the unit is microseconds), which bounds how long a new report or a
        // stop request goes unnoticed.
        sd_bus_wait(bus_, 10'000);
    }
}

void FakeDesktopShell::sendPending() {
    std::vector<std::vector<std::string>> calls;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole queue at once keeps the mutex free during the bus calls.
        calls.swap(pending_);
    }
    for (const auto& call : calls) {
        sd_bus_message* m = nullptr;
        sd_bus_message_new_method_call(bus_, &m, "org.garvish.Garvish",
                                       "/org/garvish/Garvish/Workspace",
                                       "org.garvish.Garvish.Workspace", call[0].c_str());
        for (std::size_t i = 1; i < call.size(); ++i)
            sd_bus_message_append(m, "s", call[i].c_str());
        sd_bus_call_async(bus_, nullptr, m, nullptr, nullptr, 0);
        sd_bus_message_unref(m);
    }
    sd_bus_flush(bus_);
}

int FakeDesktopShell::onLoadScript(sd_bus_message* m, void* self, sd_bus_error*) {
    auto* shell = static_cast<FakeDesktopShell*>(self);
    const char *path, *name;
    sd_bus_message_read(m, "ss", &path, &name);
    std::lock_guard lock(shell->mutex_);
    shell->record_.loadedPath = path;
    shell->record_.loadedName = name;
    return sd_bus_reply_method_return(m, "i", 7);
}

int FakeDesktopShell::onUnloadScript(sd_bus_message* m, void* self, sd_bus_error*) {
    auto* shell = static_cast<FakeDesktopShell*>(self);
    const char* name;
    sd_bus_message_read(m, "s", &name);
    std::lock_guard lock(shell->mutex_);
    // The unload before the load replaces a leftover script; only the last one is kept.
    if (!shell->record_.loadedName.empty()) shell->record_.unloadedName = name;
    return sd_bus_reply_method_return(m, "b", !shell->record_.loadedName.empty());
}

int FakeDesktopShell::onRun(sd_bus_message* m, void* self, sd_bus_error*) {
    auto* shell = static_cast<FakeDesktopShell*>(self);
    std::string path;
    {
        // The lock ends with this block because sendReports below takes the same mutex, which is
        // not recursive.
        std::lock_guard lock(shell->mutex_);
        shell->record_.ran = true;
        path = shell->record_.loadedPath;
        std::ifstream in(path);
        shell->record_.scriptText.assign(std::istreambuf_iterator<char>(in), {});
    }
    const int r = sd_bus_reply_method_return(m, "");
    // The script starts reporting once it runs, after KWin has answered.
    if (shell->runScript) shell->sendReports(shell->runScript(path));
    return r;
}

int FakeDesktopShell::onExtensionInfo(sd_bus_message* m, void* self, sd_bus_error*) {
    auto* shell = static_cast<FakeDesktopShell*>(self);
    const char* uuid;
    sd_bus_message_read(m, "s", &uuid);
    sd_bus_message* reply = nullptr;
    sd_bus_message_new_method_return(m, &reply);
    sd_bus_message_open_container(reply, 'a', "{sv}");
    // An extension that is not installed has an empty answer.
    if (std::string(uuid) == "frontmost-window@garvish.org") {
        sd_bus_message_append(reply, "{sv}", "uuid", "s", uuid);
        // The state is sent as a double, so 1 travels as 1.0.
        sd_bus_message_append(reply, "{sv}", "state", "d",
                              static_cast<double>(shell->extensionState_));
    }
    sd_bus_message_close_container(reply);
    const int r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
}

}  // namespace garvish::waylandtest
