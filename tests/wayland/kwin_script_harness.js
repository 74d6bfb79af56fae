// Runs garvish's KWin script outside KWin: a pretend workspace of Plasma 5 or Plasma 6 makes
// two windows active and closes one; every callDBus the script makes is printed as one JSON
// array per line: [method, arguments...].
//   node kwin_script_harness.js SCRIPT plasma5|plasma6
"use strict";
const fs = require("fs");
const [script, plasma] = process.argv.slice(2);

function signal() {
    const handlers = [];
    return {
        connect: (f) => handlers.push(f),
        emit: (...args) => handlers.forEach((f) => f(...args)),
    };
}

const bytes = (s) => new Uint8Array([...s].map((c) => c.charCodeAt(0))).buffer;
// Plasma 5 hands resourceClass over as bytes and has no internalId on every window type.
const editor = plasma === "plasma5"
    ? {internalId: "{1111}", desktopFileName: "org.kde.kate", resourceClass: bytes("kate"),
       pid: 4242, caption: "notes.txt — Kate"}
    : {internalId: "{1111}", desktopFileName: "org.kde.kate", resourceClass: "kate",
       pid: 4242, caption: "notes.txt — Kate"};
const game = {internalId: "{2222}", desktopFileName: "", resourceClass: "supertux2", pid: 99,
              caption: "SuperTux"};

const workspace = {};
if (plasma === "plasma6") {
    workspace.windowActivated = signal();
    workspace.windowRemoved = signal();
    workspace.activeWindow = editor;
} else {
    workspace.clientActivated = signal();
    workspace.clientRemoved = signal();
    workspace.activeClient = editor;
}

const expectedService = "org.garvish.Garvish";
function callDBus(service, path, iface, method, ...args) {
    if (service !== expectedService || path !== "/org/garvish/Garvish/Workspace" ||
        iface !== "org.garvish.Garvish.Workspace")
        throw new Error("unexpected destination " + [service, path, iface].join(" "));
    console.log(JSON.stringify([method, ...args]));
}

new Function("workspace", "callDBus", fs.readFileSync(script, "utf8"))(workspace, callDBus);
const activated = plasma === "plasma6" ? workspace.windowActivated : workspace.clientActivated;
const removed = plasma === "plasma6" ? workspace.windowRemoved : workspace.clientRemoved;
activated.emit(game);
activated.emit(null);  // the desktop itself: nothing to report
removed.emit(game);
