#include "platform/linux/desktop/reported_window_workspace.h"

#include "platform/linux/desktop/process_executable.h"

namespace garvish {

namespace {

std::optional<std::string> nonEmpty(std::string text) {
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace

ReportedWindowWorkspace::ReportedWindowWorkspace()
    : ReportedWindowWorkspace(
          DesktopEntryIndex(DesktopEntryIndex::standardFolders(), messagesLanguage())) {}

ReportedWindowWorkspace::ReportedWindowWorkspace(DesktopEntryIndex entries)
    : entries_(std::move(entries)) {}

RunningApplication ReportedWindowWorkspace::applicationOf(const WindowReport& report) {
    RunningApplication app;
    if (report.processIdentifier > 0) app.processIdentifier = report.processIdentifier;
    app.executablePath = executableOfProcess(app.processIdentifier);
    std::string entryId = report.desktopEntry;
    if (entryId.ends_with(".desktop")) entryId.resize(entryId.size() - 8);
    // The shell's own desktop id first, then the class, then the program, as on X11.
    if (const DesktopEntry* entry =
            entries_.find(nonEmpty(report.windowClass), nonEmpty(entryId), app.executablePath)) {
        app.bundleIdentifier = entry->id;
        app.localizedName = entry->name;
        app.bundlePath = entry->path.string();
    } else {
        app.bundleIdentifier = nonEmpty(!entryId.empty() ? entryId : report.windowClass);
    }
    app.processIdentifier = owner(report, app);
    return app;
}

// A window without a process id still belongs to its application: a stable negative stand-in,
// never the id of a real process.
pid_t ReportedWindowWorkspace::owner(const WindowReport& report, const RunningApplication& app) {
    if (report.processIdentifier > 0) return report.processIdentifier;
    const std::string key = app.bundleIdentifier.value_or("");
    auto [it, added] = standIns_.try_emplace(key, 0);
    if (added) it->second = -static_cast<pid_t>(standIns_.size());
    return it->second;
}

void ReportedWindowWorkspace::windowActivated(const WindowReport& report) {
    RunningApplication app = applicationOf(report);

    // The window goes to the front of the title list, under its latest title. Without the
    // shell's window id a window is known by its application, class and title.
    std::erase_if(windows_, [&](const SeenWindow& seen) {
        if (!report.windowId.empty()) return seen.windowId == report.windowId;
        return seen.windowId.empty() && seen.owner == app.processIdentifier &&
               seen.windowClass == report.windowClass && seen.title == report.title;
    });
    windows_.push_front(
        SeenWindow{report.windowId, app.processIdentifier, report.windowClass, report.title});
    if (windows_.size() > kRememberedWindows) windows_.pop_back();

    // Focus moving between windows of one application is no activation.
    if (app == front_) return;
    front_ = app;
    if (handler_) handler_(app);
}

void ReportedWindowWorkspace::windowClosed(const std::string& windowId) {
    if (windowId.empty()) return;
    std::erase_if(windows_, [&](const SeenWindow& seen) { return seen.windowId == windowId; });
}

std::vector<WindowDescription> ReportedWindowWorkspace::onScreenWindows() {
    std::vector<WindowDescription> windows;
    for (const SeenWindow& seen : windows_)
        windows.push_back(WindowDescription{seen.owner, nonEmpty(seen.title)});
    return windows;
}

void ReportedWindowWorkspace::setActivationHandler(ActivationHandler handler) {
    handler_ = std::move(handler);
}

}  // namespace garvish
