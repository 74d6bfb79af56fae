// A Wayland client with one plain toplevel of a given app_id and title, for tests that need
// real windows in a real compositor. Runs until the compositor closes the window or the
// connection ends. With --token, once its window is shown it asks the compositor for an
// xdg-activation token for that window, as a launcher does, and prints it on a line.
//   garvish-test-toplevel APP_ID TITLE [--token]
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>

#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// XRGB8888 takes 4 bytes a pixel: 256 bytes a row, 16384 for the whole buffer.
constexpr int kWidth = 64, kHeight = 64, kStride = kWidth * 4;

// Shared by the listeners and main: the globals are filled in during the first roundtrip, while
// closed and configured are set by later events and end main's loops.
struct Client {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    xdg_activation_v1* activation = nullptr;
    wl_surface* surface = nullptr;
    wl_buffer* buffer = nullptr;
    bool closed = false;
    bool wantsToken = false;
    bool configured = false;
};

// Called once per global the compositor announces. Those not offered stay null, which main checks
// before using them. Version 1 of each is enough for the requests made here.
void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* c = static_cast<Client*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        c->compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 1));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        c->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        c->wmBase =
            static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    else if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0)
        c->activation = static_cast<xdg_activation_v1*>(
            wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
}
void onGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {onGlobal, onGlobalRemove};

// A client that leaves pings unanswered may be treated as hung by the compositor.
void onPing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBase = {onPing};

// Each configure is acknowledged with the same small grey buffer: the window only maps once
// it has content.
void onSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    auto* c = static_cast<Client*>(data);
    // The acknowledgement must precede the commit, which then applies to this configure.
    xdg_surface_ack_configure(surface, serial);
    wl_surface_attach(c->surface, c->buffer, 0, 0);
    wl_surface_damage(c->surface, 0, 0, kWidth, kHeight);
    wl_surface_commit(c->surface);
    c->configured = true;
}
const xdg_surface_listener kSurface = {onSurfaceConfigure};

void onToken(void*, xdg_activation_token_v1* token, const char* text) {
    std::printf("%s\n", text);
    // Output to a file is buffered in full and the program keeps running, so without the flush a
    // reader waiting on the file would see nothing.
    std::fflush(stdout);
    xdg_activation_token_v1_destroy(token);
}
const xdg_activation_token_v1_listener kToken = {onToken};

// The suggested size is ignored; the window stays 64 by 64.
void onToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
void onToplevelClose(void* data, xdg_toplevel*) { static_cast<Client*>(data)->closed = true; }
// This event and the next belong to later versions of xdg_toplevel than the one bound, so these
// handlers only fill the listener's slots.
void onBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void onCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevel = {onToplevelConfigure, onToplevelClose, onBounds,
                                         onCapabilities};

// Returns null when the memory cannot be made, with errno left for main's perror. The compositor
// reads the pixels through the file descriptor, so neither this mapping nor the pool has to
// outlive the call: a buffer keeps its pool's memory alive.
wl_buffer* makeBuffer(wl_shm* shm) {
    const int size = kStride * kHeight;
    const int fd = memfd_create("garvish-test-toplevel", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) < 0) return nullptr;
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) return nullptr;
    // Every byte is 0x80, so red, green and blue are equal, a mid grey; the fourth byte is ignored
    // in this format.
    std::memset(pixels, 0x80, size);
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, kWidth, kHeight, kStride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

}  // namespace

int main(int argc, char** argv) {
    // argc counts the program name: 3 is a plain window, 4 is valid only with --token last.
    const bool wantsToken = argc == 4 && std::strcmp(argv[3], "--token") == 0;
    if (argc != 3 && !wantsToken) {
        std::fprintf(stderr, "usage: %s APP_ID TITLE [--token]\n", argv[0]);
        return 2;
    }
    // Null means the compositor named by WAYLAND_DISPLAY, which the tests set before starting this
    // program.
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "no Wayland compositor\n");
        return 1;
    }
    Client c;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, &c);
    // Returns after the announcements have been dispatched, so the globals can be checked right
    // below.
    wl_display_roundtrip(display);
    if (!c.compositor || !c.shm || !c.wmBase) {
        std::fprintf(stderr, "the compositor lacks wl_compositor, wl_shm or xdg_wm_base\n");
        return 1;
    }
    if (wantsToken && !c.activation) {
        std::fprintf(stderr, "the compositor lacks xdg_activation_v1\n");
        return 1;
    }
    xdg_wm_base_add_listener(c.wmBase, &kWmBase, &c);
    // Made before the surface is committed, because onSurfaceConfigure attaches it at the first
    // configure.
    c.buffer = makeBuffer(c.shm);
    if (!c.buffer) {
        std::perror("shared memory");
        return 1;
    }
    c.surface = wl_compositor_create_surface(c.compositor);
    xdg_surface* surface = xdg_wm_base_get_xdg_surface(c.wmBase, c.surface);
    xdg_surface_add_listener(surface, &kSurface, &c);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(surface);
    xdg_toplevel_add_listener(toplevel, &kToplevel, &c);
    xdg_toplevel_set_app_id(toplevel, argv[1]);
    xdg_toplevel_set_title(toplevel, argv[2]);
    // This commit carries no buffer on purpose: xdg-shell wants an empty first commit, answers it
    // with a configure, and treats a buffer attached earlier as a protocol error.
    wl_surface_commit(c.surface);
    // The token is asked for once the window is shown, so that it is the window in front.
    while (wantsToken && !c.configured && wl_display_dispatch(display) >= 0) {
    }
    if (wantsToken) {
        // The commit with the buffer may still be queued; the roundtrip sends it and waits until
        // the compositor has handled it.
        wl_display_roundtrip(display);
        xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(c.activation);
        xdg_activation_token_v1_add_listener(token, &kToken, &c);
        // Surface and app_id must be set before the token's commit. The answer comes to onToken
        // from the loop below.
        xdg_activation_token_v1_set_surface(token, c.surface);
        xdg_activation_token_v1_set_app_id(token, "garvish");
        xdg_activation_token_v1_commit(token);
    }
    // Dispatch blocks until events come and gives -1 once the connection fails, so a compositor
    // that goes away also ends the program, with status 0.
    while (!c.closed && wl_display_dispatch(display) >= 0) {
    }
    wl_display_disconnect(display);
    return 0;
}
