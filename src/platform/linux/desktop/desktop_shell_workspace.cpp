#include "platform/linux/desktop/desktop_shell_workspace.h"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <system_error>

#include "foundation/log.h"
#include "foundation/private_folder.h"

namespace garvish {

// The script's text, built in from resources/kwin/frontmost-window.js.
extern const char* const kKWinFrontmostWindowScript;

namespace {

// GNOME Shell's extension states: 1 is ENABLED (ACTIVE on GNOME 45 and later).
constexpr double kGnomeExtensionEnabled = 1;

// Where KWin can read the script: a private folder of ours in the runtime folder, or in the
// temporary folder without one, where another user may have made it first.
Result<std::filesystem::path> scriptFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    std::filesystem::path base = runtime && *runtime == '/'
                                     ? std::filesystem::path(runtime)
                                     : std::filesystem::temp_directory_path(ec);
    if (ec) return posixError(ec.value(), "no folder for the KWin script");
    return privateFolder(base / ("garvish-" + std::to_string(geteuid())));
}

std::string busError(const sd_bus_error& error, int r) {
    if (error.message) return error.message;
    return std::strerror(-r);
}

}  // namespace

bool gnomeShellExtensionEnabled(SessionBus& bus, const char* uuid) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int r = sd_bus_call_method(bus.get(), kGnomeShellBusName, "/org/gnome/Shell",
                                     "org.gnome.Shell.Extensions", "GetExtensionInfo", &error,
                                     &reply, "s", uuid);
    sd_bus_error_free(&error);
    bool enabled = false;
    // The answer is a{sv}; only "state" matters.
    if (r >= 0 && sd_bus_message_enter_container(reply, 'a', "{sv}") > 0) {
        while (sd_bus_message_enter_container(reply, 'e', "sv") > 0) {
            const char* key = nullptr;
            if (sd_bus_message_read(reply, "s", &key) < 0) break;
            if (key && std::string_view(key) == "state") {
                double state = 0;
                if (sd_bus_message_read(reply, "v", "d", &state) >= 0)
                    enabled = state == kGnomeExtensionEnabled;
            } else if (sd_bus_message_skip(reply, "v") < 0) {
                break;
            }
            sd_bus_message_exit_container(reply);
        }
    }
    sd_bus_message_unref(reply);
    return enabled;
}

std::unique_ptr<DesktopShellWorkspace> DesktopShellWorkspace::open(std::unique_ptr<SessionBus> bus,
                                                                   Shell shell,
                                                                   std::string& error) {
    std::unique_ptr<DesktopShellWorkspace> workspace(
        new DesktopShellWorkspace(std::move(bus), shell));
    workspace->service_ = WindowReportService::open(
        *workspace->bus_, shell == Shell::KWin ? kKWinBusName : kGnomeShellBusName,
        workspace->reports_, error);
    if (!workspace->service_) return nullptr;
    if (shell == Shell::KWin && !workspace->loadKWinScript(error)) return nullptr;
    return workspace;
}

DesktopShellWorkspace::DesktopShellWorkspace(std::unique_ptr<SessionBus> bus, Shell shell)
    : bus_(std::move(bus)), shell_(shell) {}

DesktopShellWorkspace::~DesktopShellWorkspace() {
    unloadKWinScript();
    service_.reset();
}

bool DesktopShellWorkspace::loadKWinScript(std::string& error) {
    const Result<std::filesystem::path> folder = scriptFolder();
    if (!folder) {
        error = "cannot write the KWin script: " + folder.error().localizedDescription;
        return false;
    }
    // A fresh name each time: nothing planted under a known name is followed or overwritten.
    const Result<std::filesystem::path> written =
        writeFreshFile(*folder, "kwin-frontmost-window-", ".js", kKWinFrontmostWindowScript);
    if (!written) {
        error = "cannot write the KWin script: " + written.error().localizedDescription;
        return false;
    }
    scriptFile_ = *written;
    sd_bus* bus = bus_->get();
    sd_bus_error busErr = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    // A script of ours left loaded by a crash would keep its old connection: replace it.
    sd_bus_call_method(bus, kKWinBusName, "/Scripting", "org.kde.kwin.Scripting", "unloadScript",
                       nullptr, nullptr, "s", kKWinScriptName);
    int r =
        sd_bus_call_method(bus, kKWinBusName, "/Scripting", "org.kde.kwin.Scripting", "loadScript",
                           &busErr, &reply, "ss", scriptFile_.c_str(), kKWinScriptName);
    std::int32_t id = -1;
    if (r >= 0) r = sd_bus_message_read(reply, "i", &id);
    sd_bus_message_unref(reply);
    if (r < 0 || id < 0) {
        error = "KWin did not load the script: " +
                (r < 0 ? busError(busErr, r) : std::string("it answered ") + std::to_string(id));
        sd_bus_error_free(&busErr);
        return false;
    }
    scriptLoaded_ = true;
    // Plasma 5.21 and later, and Plasma 6, put the script at /Scripting/Script<id>; earlier
    // Plasma 5 at /<id>.
    for (const std::string& path :
         {"/Scripting/Script" + std::to_string(id), "/" + std::to_string(id)}) {
        sd_bus_error_free(&busErr);
        r = sd_bus_call_method(bus, kKWinBusName, path.c_str(), "org.kde.kwin.Script", "run",
                               &busErr, nullptr, "");
        if (r >= 0) {
            sd_bus_error_free(&busErr);
            return true;
        }
    }
    error = "KWin did not run the script: " + busError(busErr, r);
    sd_bus_error_free(&busErr);
    return false;
}

void DesktopShellWorkspace::unloadKWinScript() {
    if (scriptLoaded_)
        sd_bus_call_method(bus_->get(), kKWinBusName, "/Scripting", "org.kde.kwin.Scripting",
                           "unloadScript", nullptr, nullptr, "s", kKWinScriptName);
    scriptLoaded_ = false;
    // Also when KWin did not take it: every start writes a fresh one.
    std::error_code ec;
    if (!scriptFile_.empty()) std::filesystem::remove(scriptFile_, ec);
    scriptFile_.clear();
}

}  // namespace garvish
