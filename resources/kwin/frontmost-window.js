// KWin script loaded by garvish: tells garvish which window is active, so that its mapping can
// follow the application in front on a Wayland session. Loaded and unloaded by garvish over
// D-Bus (org.kde.KWin /Scripting); it does nothing else.

var service = "org.garvish.Garvish";
var path = "/org/garvish/Garvish/Workspace";
var iface = "org.garvish.Garvish.Workspace";

// Plasma 5 hands some properties over as byte arrays (resourceClass); everything goes over
// the bus as text.
function text(value) {
    if (value === undefined || value === null) return "";
    if (typeof value === "string") return value;
    if (typeof ArrayBuffer !== "undefined" && value instanceof ArrayBuffer)
        return String.fromCharCode.apply(null, new Uint8Array(value));
    return String(value);
}

function windowId(window) {
    if (window.internalId !== undefined) return text(window.internalId);
    return text(window.windowId);
}

function report(window) {
    if (!window) return;
    callDBus(service, path, iface, "WindowActivated", windowId(window),
             text(window.desktopFileName), text(window.resourceClass), text(window.pid),
             text(window.caption));
}

function closed(window) {
    if (!window) return;
    callDBus(service, path, iface, "WindowClosed", windowId(window));
}

// Plasma 6 calls it windowActivated, Plasma 5 clientActivated.
if (workspace.windowActivated !== undefined) {
    workspace.windowActivated.connect(report);
    workspace.windowRemoved.connect(closed);
    report(workspace.activeWindow);
} else {
    workspace.clientActivated.connect(report);
    workspace.clientRemoved.connect(closed);
    report(workspace.activeClient);
}
