// Runs garvish's GNOME Shell extension outside GNOME Shell: a pretend shell focuses two
// windows and closes one; every D-Bus call the extension makes is printed as one JSON array
// per line: [method, arguments...].
//   node gnome_extension_harness.js EXTENSION_JS
// The extension of GNOME 43 and 44 is a script with init(); that of GNOME 45 and later an ES
// module whose imports are handed in here.
"use strict";
const fs = require("fs");

function signals() {
    const handlers = new Map();
    let next = 1;
    return {
        connect(name, f) { handlers.set(next, [name, f]); return next++; },
        disconnect(id) { handlers.delete(id); },
        emit(name) { for (const [n, f] of [...handlers.values()]) if (n === name) f(); },
        count() { return handlers.size; },
    };
}

function makeWindow(sequence, wmClass, pid, title) {
    const s = signals();
    return Object.assign(s, {
        get_stable_sequence: () => sequence, get_wm_class: () => wmClass,
        get_pid: () => pid, get_title: () => title,
    });
}

const editor = makeWindow(12, "kate", 4242, "draft — Kate");
const game = makeWindow(13, "supertux2", -1, "SuperTux");
// The shell makes up an app for a window without a desktop entry.
const apps = new Map([[editor, {get_id: () => "org.kde.kate.desktop", is_window_backed: () => false}],
                      [game, {get_id: () => "window:3", is_window_backed: () => true}]]);

const display = Object.assign(signals(), {focus_window: editor});
globalThis.global = {display};
globalThis.imports = {gi: {
    Gio: {
        DBus: {session: {call(service, path, iface, method, params) {
            if (service !== "org.garvish.Garvish" || path !== "/org/garvish/Garvish/Workspace" ||
                iface !== "org.garvish.Garvish.Workspace")
                throw new Error("unexpected destination " + [service, path, iface].join(" "));
            if (params.signature !== "(" + "s".repeat(params.values.length) + ")")
                throw new Error("unexpected signature " + params.signature);
            console.log(JSON.stringify([method, ...params.values]));
        }}},
        DBusCallFlags: {NO_AUTO_START: 1},
    },
    GLib: {Variant: class { constructor(signature, values) {
        this.signature = signature; this.values = values; } }},
    Shell: {WindowTracker: {get_default: () => ({get_window_app: (w) => apps.get(w) || null})}},
}};

const gi = globalThis.imports.gi;
const source = fs.readFileSync(process.argv[2], "utf8");
let extension;
if (/^export default class/m.test(source)) {
    const body = source.replace(/^import .*$/gm, "").replace(/^export default class/m, "return class");
    class Extension { constructor(metadata) { this.metadata = metadata; } }
    const Cls = new Function("Gio", "GLib", "Shell", "Extension", body)(gi.Gio, gi.GLib, gi.Shell,
                                                                      Extension);
    extension = new Cls({uuid: "frontmost-window@garvish.org"});
} else {
    extension = new Function(source + "\nreturn init();")();
}
extension.enable();
display.focus_window = game;
display.emit("notify::focus-window");
display.focus_window = null;  // the desktop itself: nothing to report
display.emit("notify::focus-window");
game.emit("unmanaged");
extension.disable();
if (display.count() !== 0 || editor.count() !== 0)
    throw new Error("disable() left handlers connected");
