// GNOME Shell extension of garvish (GNOME 43 and 44): tells garvish which window has the
// focus, so that its game controller mapping can follow the application in front on a
// Wayland session, where no other program may know it. It calls garvish's own object on the
// session bus and nothing else. Enable it with:
//   gnome-extensions enable frontmost-window@garvish.org

const { Gio, GLib, Shell } = imports.gi;

const SERVICE = 'org.garvish.Garvish';
const PATH = '/org/garvish/Garvish/Workspace';
const IFACE = 'org.garvish.Garvish.Workspace';

function text(value) {
    return value === null || value === undefined ? '' : String(value);
}

function windowId(window) {
    return text(window.get_stable_sequence());
}

// garvish may not run: a call nobody answers is no error worth a log line.
function call(method, args) {
    Gio.DBus.session.call(SERVICE, PATH, IFACE, method, new GLib.Variant('(' + 's'.repeat(args.length) + ')', args),
        null, Gio.DBusCallFlags.NO_AUTO_START, -1, null, null);
}

class FrontmostWindow {
    enable() {
        this._tracker = Shell.WindowTracker.get_default();
        this._focus = global.display.connect('notify::focus-window', () => this._report());
        this._closed = new Map();
        this._report();
    }

    disable() {
        global.display.disconnect(this._focus);
        for (const [window, id] of this._closed)
            window.disconnect(id);
        this._closed = null;
        this._tracker = null;
    }

    _report() {
        const window = global.display.focus_window;
        if (!window)
            return;
        const app = this._tracker.get_window_app(window);
        call('WindowActivated', [
            windowId(window),
            // A window without a desktop entry gets a made-up app ("window:N"): no id then.
            text(app && !app.is_window_backed() ? app.get_id() : ''),
            text(window.get_wm_class()),
            text(window.get_pid() > 0 ? window.get_pid() : ''),
            text(window.get_title()),
        ]);
        if (!this._closed.has(window)) {
            this._closed.set(window, window.connect('unmanaged', () => {
                this._closed.delete(window);
                call('WindowClosed', [windowId(window)]);
            }));
        }
    }
}

function init() {
    return new FrontmostWindow();
}
