/*
 * Follows the compositor's toplevels through protocol callbacks and works out which application is
 * in front. open() binds the manager and loads the existing toplevels; from then on the run loop
 * calls dispatch() when the connection's fd is readable, and the callbacks fire from there. A
 * toplevel's changes wait in its pending part until toplevelDone() applies them, looks for the
 * front toplevel and calls the handler if the application differs from lastAnnounced_. Queries
 * answer from the stored list and send the compositor nothing.
 */
#include "platform/linux/desktop/wlr_toplevel_workspace.h"

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/log.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace garvish {

namespace {

// The newest version this client knows; older compositors offer less and that is fine.
constexpr std::uint32_t kManagerVersion = 3;

}  // namespace

struct WlrToplevelWorkspace::Connection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    zwlr_foreign_toplevel_manager_v1* manager = nullptr;

    // The proxies go before the display, since destroying them still uses the connection. The null
    // checks let open() give up half-way and still clean up.
    ~Connection() {
        if (manager) zwlr_foreign_toplevel_manager_v1_destroy(manager);
        if (registry) wl_registry_destroy(registry);
        if (display) wl_display_disconnect(display);
    }
};

// What the compositor said about one toplevel. Changes collect in `pending` and take effect at
// `done`, as the protocol asks.
struct WlrToplevelWorkspace::Toplevel {
    WlrToplevelWorkspace* owner = nullptr;
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    std::string title;
    std::string appId;
    bool activated = false;
    bool minimized = false;
    std::uint64_t lastActivation = 0;  // 0: never activated while we watched

    // An unset optional means the compositor did not mention that property since the last `done`,
    // so the old value stays; a title that became empty is a set optional holding "".
    struct Pending {
        std::optional<std::string> title, appId;
        std::optional<bool> activated, minimized;
    } pending;
};

namespace {

using Toplevel = WlrToplevelWorkspace::Toplevel;

void onTitle(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
    static_cast<Toplevel*>(data)->pending.title = title ? title : "";
}

void onAppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
    static_cast<Toplevel*>(data)->pending.appId = appId ? appId : "";
}

// libwayland aborts when an event reaches a null listener entry, so events of no interest still
// need an empty function.
void onOutput(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}

// The event carries the full set of states, not a change, so both flags start false and are stored
// even when absent from the array: a restored window is recognised by the missing "minimized"
// value.
void onState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
    auto* toplevel = static_cast<Toplevel*>(data);
    bool activated = false, minimized = false;
    // The array holds 32-bit state values; a trailing partial value is ignored.
    const std::size_t count = states ? states->size / sizeof(std::uint32_t) : 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t state;
        std::memcpy(&state, static_cast<const char*>(states->data) + i * sizeof state,
                    sizeof state);
        if (state == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) activated = true;
        if (state == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED) minimized = true;
    }
    toplevel->pending.activated = activated;
    toplevel->pending.minimized = minimized;
}

void onDone(void* data, zwlr_foreign_toplevel_handle_v1*) {
    auto* toplevel = static_cast<Toplevel*>(data);
    toplevel->owner->toplevelDone(*toplevel);
}

void onClosed(void* data, zwlr_foreign_toplevel_handle_v1*) {
    auto* toplevel = static_cast<Toplevel*>(data);
    toplevel->owner->toplevelClosed(*toplevel);
}

void onParent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

const zwlr_foreign_toplevel_handle_v1_listener kToplevelListener = {
    .title = onTitle,
    .app_id = onAppId,
    .output_enter = onOutput,
    .output_leave = onOutput,
    .state = onState,
    .done = onDone,
    .closed = onClosed,
    .parent = onParent,
};

void onToplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                zwlr_foreign_toplevel_handle_v1* handle) {
    static_cast<WlrToplevelWorkspace*>(data)->toplevelCreated(handle);
}

void onFinished(void* data, zwlr_foreign_toplevel_manager_v1*) {
    static_cast<WlrToplevelWorkspace*>(data)->managerFinished();
}

const zwlr_foreign_toplevel_manager_v1_listener kManagerListener = {
    .toplevel = onToplevel,
    .finished = onFinished,
};

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
    auto* connection = static_cast<WlrToplevelWorkspace::Connection*>(data);
    if (connection->manager ||
        std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) != 0)
        return;
    // Binding above the offered version is a protocol error: an offer of 2 binds 2, an offer of 5
    // binds 3.
    connection->manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface,
                         std::min(version, kManagerVersion)));
}

void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {
    .global = onGlobal,
    .global_remove = onGlobalRemove,
};

}  // namespace

std::unique_ptr<WlrToplevelWorkspace> WlrToplevelWorkspace::open(RunLoop& loop,
                                                                 const char* displayName) {
    auto wl = std::make_unique<Connection>();
    wl->display = wl_display_connect(displayName);
    if (!wl->display) return nullptr;
    wl->registry = wl_display_get_registry(wl->display);
    // The callback keeps the Connection's own address, which stays the same when the unique_ptr
    // moves into the workspace below.
    wl_registry_add_listener(wl->registry, &kRegistryListener, wl.get());
    // Start-up only: one round trip lists the globals.
    if (wl_display_roundtrip(wl->display) < 0 || !wl->manager) return nullptr;
    std::unique_ptr<WlrToplevelWorkspace> workspace(new WlrToplevelWorkspace(loop, std::move(wl)));
    Connection& connection = *workspace->wl_;
    // Must come before the next round trip: events for a proxy without a listener are dropped, and
    // the existing toplevels would be lost. handler_ is still empty then, so toplevelDone()
    // records lastAnnounced_ without calling anyone.
    zwlr_foreign_toplevel_manager_v1_add_listener(connection.manager, &kManagerListener,
                                                  workspace.get());
    // A second one brings the toplevels that exist already, so that the application in front
    // is known before the first change.
    if (wl_display_roundtrip(connection.display) < 0) return nullptr;
    workspace->watch_ = loop.watchFd(wl_display_get_fd(connection.display),
                                     [raw = workspace.get()] { raw->dispatch(); });
    return workspace;
}

WlrToplevelWorkspace::WlrToplevelWorkspace(RunLoop& loop, std::unique_ptr<Connection> connection)
    : loop_(loop),
      wl_(std::move(connection)),
      entries_(DesktopEntryIndex::standardFolders(), messagesLanguage()) {}

// Unwatching comes first so that the loop cannot call dispatch() on a dying object. The handles go
// next, while wl_ still holds the connection open; wl_ itself disconnects after this body.
WlrToplevelWorkspace::~WlrToplevelWorkspace() {
    if (watch_) loop_.unwatch(watch_);
    for (auto& toplevel : toplevels_) zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
    toplevels_.clear();
    if (wl_->manager) {
        // The stop request is just buffered until flushed, and the disconnect that follows would
        // discard it.
        zwlr_foreign_toplevel_manager_v1_stop(wl_->manager);
        wl_display_flush(wl_->display);
    }
}

// Reads what the compositor sent without ever blocking: the fd is readable when we get here.
void WlrToplevelWorkspace::dispatch() {
    wl_display* display = wl_->display;
    bool failed = false;
    // wl_display_prepare_read refuses while undispatched events are queued, so they are dispatched
    // until it succeeds. A successful prepare must be paired with the wl_display_read_events
    // below; when this loop fails instead, no read is prepared and none has to be cancelled.
    while (!failed && wl_display_prepare_read(display) != 0)
        failed = wl_display_dispatch_pending(display) < 0;
    // libwayland answers a read that would block with 0 itself.
    if (!failed) failed = wl_display_read_events(display) < 0;
    if (!failed) failed = wl_display_dispatch_pending(display) < 0;
    if (failed) {
        // Without this the closed connection would stay readable and spin the loop.
        const int error = wl_display_get_error(display);
        logf(LogLevel::Error,
             "The Wayland connection failed (%s); the mapping no longer follows the "
             "application in front.",
             std::strerror(error ? error : EPIPE));
        loop_.unwatch(watch_);
        // Zero tells the destructor that no watch is left to remove. The toplevels stay, so
        // queries go on answering with the last known state.
        watch_ = 0;
        return;
    }
    wl_display_flush(display);
}

void WlrToplevelWorkspace::toplevelCreated(void* handle) {
    auto toplevel = std::make_unique<Toplevel>();
    toplevel->owner = this;
    toplevel->handle = static_cast<zwlr_foreign_toplevel_handle_v1*>(handle);
    // The listener keeps this raw pointer. It stays valid when toplevels_ grows, because the
    // vector moves its unique_ptrs and not the objects.
    zwlr_foreign_toplevel_handle_v1_add_listener(toplevel->handle, &kToplevelListener,
                                                 toplevel.get());
    toplevels_.push_back(std::move(toplevel));
}

// Say focus goes from A to B of another application. If A's done comes first, no toplevel is
// activated and nothing is announced until B's done. If B's comes first, both are activated, B
// wins by its higher lastActivation, and A's later done finds B already announced.
void WlrToplevelWorkspace::toplevelDone(Toplevel& toplevel) {
    auto& pending = toplevel.pending;
    const bool wasActivated = toplevel.activated;
    if (pending.title) toplevel.title = std::move(*pending.title);
    if (pending.appId) toplevel.appId = std::move(*pending.appId);
    if (pending.minimized) toplevel.minimized = *pending.minimized;
    if (pending.activated) {
        // Counts the change from inactive to active, so a repeated state event does not reorder
        // the windows. The first activation gets 1, which leaves 0 for a toplevel not yet
        // activated.
        if (*pending.activated && !toplevel.activated) toplevel.lastActivation = ++activations_;
        toplevel.activated = *pending.activated;
    }
    pending = {};
    // A window in the background that changes its title changes nothing in front.
    if (!wasActivated && !toplevel.activated) return;

    // Focus moving between windows of one application is no activation, nor is a moment
    // without an active window.
    const Toplevel* front = frontToplevel();
    if (!front) return;
    RunningApplication app = applicationOf(front->appId);
    if (app == lastAnnounced_) return;
    lastAnnounced_ = app;
    if (handler_) handler_(app);
}

// Destroys the Toplevel that the reference names, so the caller must not use it afterwards.
// Nothing is announced here; the next application in front shows up with another toplevel's done.
void WlrToplevelWorkspace::toplevelClosed(Toplevel& toplevel) {
    zwlr_foreign_toplevel_handle_v1_destroy(toplevel.handle);
    std::erase_if(toplevels_, [&toplevel](const auto& t) { return t.get() == &toplevel; });
}

void WlrToplevelWorkspace::managerFinished() {
    // The compositor destroys the manager with this event.
    zwlr_foreign_toplevel_manager_v1_destroy(wl_->manager);
    // Both destructors test this, so the manager is not stopped or destroyed a second time.
    wl_->manager = nullptr;
    logWarning(
        "The Wayland compositor stopped telling its windows; the mapping no longer "
        "follows the application in front.");
}

// More than one toplevel can be activated at a time, for instance between two done events; the
// latest activation wins. Null when none is.
const WlrToplevelWorkspace::Toplevel* WlrToplevelWorkspace::frontToplevel() const {
    const Toplevel* front = nullptr;
    for (const auto& toplevel : toplevels_)
        if (toplevel->activated && (!front || toplevel->lastActivation > front->lastActivation))
            front = toplevel.get();
    return front;
}

pid_t WlrToplevelWorkspace::standInProcess(const std::string& appId) {
    auto [it, added] = standIns_.try_emplace(appId, 0);
    // The size already includes the new entry: the first app_id gets -1, the second -2, and the
    // first asked again still gets -1. Entries are not erased, so a number is not handed out
    // twice.
    if (added) it->second = -static_cast<pid_t>(standIns_.size());
    return it->second;
}

RunningApplication WlrToplevelWorkspace::applicationOf(const std::string& appId) {
    RunningApplication app;
    app.processIdentifier = standInProcess(appId);
    if (appId.empty()) return app;
    if (const DesktopEntry* entry = entries_.find(appId, std::nullopt, std::nullopt)) {
        app.bundleIdentifier = entry->id;
        app.localizedName = entry->name;
        app.bundlePath = entry->path.string();
    } else {
        app.bundleIdentifier = appId;
    }
    return app;
}

std::optional<RunningApplication> WlrToplevelWorkspace::frontmostApplication() {
    const Toplevel* front = frontToplevel();
    if (!front) return std::nullopt;
    return applicationOf(front->appId);
}

std::vector<WindowDescription> WlrToplevelWorkspace::onScreenWindows() {
    std::vector<const Toplevel*> shown;
    for (const auto& toplevel : toplevels_)
        if (!toplevel->minimized) shown.push_back(toplevel.get());
    // Front to back: the last activated first; the compositor tells no stacking order.
    std::stable_sort(shown.begin(), shown.end(), [](const Toplevel* a, const Toplevel* b) {
        // Windows with activations 2, 0, 5 and 0 come out as 5, 2, 0, 0; the stable sort keeps
        // equal ones in the order they appeared.
        return a->lastActivation > b->lastActivation;
    });
    std::vector<WindowDescription> windows;
    for (const Toplevel* toplevel : shown) {
        WindowDescription window{standInProcess(toplevel->appId), std::nullopt};
        if (!toplevel->title.empty()) window.title = toplevel->title;
        windows.push_back(std::move(window));
    }
    return windows;
}

// Going from no handler to one takes the present application as known, so the handler first hears
// of a change. Replacing one handler by another keeps lastAnnounced_ as it is.
void WlrToplevelWorkspace::setActivationHandler(ActivationHandler handler) {
    // The connection is read all the time, so that the list of toplevels stays true; only the
    // announcements wait for a handler.
    if (handler && !handler_) lastAnnounced_ = frontmostApplication();
    handler_ = std::move(handler);
}

}  // namespace garvish
