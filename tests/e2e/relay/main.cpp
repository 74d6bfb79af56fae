// garvish-e2e-relay: the floor a user-space driver can reach, for the measure scenario.
// It takes the wired pad from xpad, keeps one interrupt read going with libusb and turns
// every completed report into one UHID_INPUT2 write of a game pad with garvish's report
// descriptor, nothing else: no trace, no notification, no decoding beyond the A button.
// Published as "Garvish Relay"; stops on SIGINT or SIGTERM.
#include <fcntl.h>
#include <libusb.h>
#include <linux/uhid.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "driver/vhid_device.h"
#include "platform/linux/uhid_input_event.h"
#include "platform/virtual_gamepad.h"

namespace {

volatile std::sig_atomic_t stopping = 0;
void stop(int) { stopping = 1; }

struct Relay {
    int uhid = -1;
    std::vector<std::uint8_t> released, pressed;
    garvish::UhidInputEvent event;
    unsigned char buffer[64];
    bool failed = false;
};

void LIBUSB_CALL completed(libusb_transfer* transfer) {
    auto* relay = static_cast<Relay*>(transfer->user_data);
    if (transfer->status != LIBUSB_TRANSFER_COMPLETED) {
        relay->failed = true;
        return;
    }
    if (transfer->actual_length >= 18) {
        const bool a = (transfer->buffer[4] >> 4) & 1;
        const std::size_t size = relay->event.fill(a ? relay->pressed : relay->released);
        if (write(relay->uhid, &relay->event.event(), size) != static_cast<ssize_t>(size))
            std::perror("garvish-e2e-relay: uhid write");
    }
    if (libusb_submit_transfer(transfer) != LIBUSB_SUCCESS) relay->failed = true;
}

// The interrupt IN endpoint of interface 0 in alternate setting `alt`, or 0.
unsigned char inEndpoint(libusb_device_handle* handle, int alt) {
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(libusb_get_device(handle), &config) != 0) return 0;
    unsigned char found = 0;
    for (int a = 0; a < config->interface[0].num_altsetting && !found; ++a) {
        const libusb_interface_descriptor& d = config->interface[0].altsetting[a];
        if (d.bAlternateSetting != alt) continue;
        for (int e = 0; e < d.bNumEndpoints; ++e) {
            const libusb_endpoint_descriptor& ep = d.endpoint[e];
            if ((ep.bEndpointAddress & 0x80) && (ep.bmAttributes & 3) == LIBUSB_TRANSFER_TYPE_INTERRUPT)
                found = ep.bEndpointAddress;
        }
    }
    libusb_free_config_descriptor(config);
    return found;
}

}  // namespace

int main() {
    std::signal(SIGINT, stop);
    std::signal(SIGTERM, stop);
    Relay relay;
    garvish::VHIDDevice pad(garvish::VHIDDevice::kGamepadType, 3, 14, false);
    // The triggers at rest, as the decoder leaves them.
    pad.setPointerPosition(2, {-1.0, 1.0});
    relay.released = pad.state();
    pad.setButtonPressed(0, true);
    relay.pressed = pad.state();

    libusb_context* ctx = nullptr;
    if (libusb_init(&ctx) != 0) return 1;
    libusb_device_handle* handle = libusb_open_device_with_vid_pid(ctx, 0x045E, 0x02D1);
    if (!handle) {
        std::fputs("garvish-e2e-relay: no pad\n", stderr);
        return 1;
    }
    libusb_set_auto_detach_kernel_driver(handle, 1);
    if (libusb_claim_interface(handle, 0) != 0) {
        std::fputs("garvish-e2e-relay: cannot claim interface 0\n", stderr);
        return 1;
    }
    int alt = 1;
    if (libusb_set_interface_alt_setting(handle, 0, alt) != 0) alt = 0;
    const unsigned char endpoint = inEndpoint(handle, alt);
    if (!endpoint) {
        std::fputs("garvish-e2e-relay: no interrupt IN endpoint\n", stderr);
        return 1;
    }

    relay.uhid = open("/dev/uhid", O_RDWR | O_CLOEXEC);
    if (relay.uhid < 0) {
        std::perror("garvish-e2e-relay: /dev/uhid");
        return 1;
    }
    auto create = std::make_unique<uhid_event>();
    create->type = UHID_CREATE2;
    std::snprintf(reinterpret_cast<char*>(create->u.create2.name), sizeof create->u.create2.name,
                  "Garvish Relay");
    const std::vector<std::uint8_t>& descriptor = pad.descriptor();
    create->u.create2.rd_size = static_cast<__u16>(descriptor.size());
    std::memcpy(create->u.create2.rd_data, descriptor.data(), descriptor.size());
    create->u.create2.bus = garvish::kVirtualGamepadBus;
    create->u.create2.vendor = garvish::kVirtualGamepadVendorId;
    create->u.create2.product = garvish::kVirtualGamepadProductId;
    if (write(relay.uhid, create.get(), sizeof *create) != sizeof *create) {
        std::perror("garvish-e2e-relay: UHID_CREATE2");
        return 1;
    }

    libusb_transfer* transfer = libusb_alloc_transfer(0);
    libusb_fill_interrupt_transfer(transfer, handle, endpoint, relay.buffer, sizeof relay.buffer,
                                   completed, &relay, 0);
    if (libusb_submit_transfer(transfer) != 0) return 1;
    std::puts("relaying");
    std::fflush(stdout);
    while (!stopping && !relay.failed) {
        timeval wait{0, 200000};
        libusb_handle_events_timeout_completed(ctx, &wait, nullptr);
    }
    libusb_cancel_transfer(transfer);
    timeval wait{0, 100000};
    libusb_handle_events_timeout_completed(ctx, &wait, nullptr);
    libusb_free_transfer(transfer);
    create->type = UHID_DESTROY;
    if (write(relay.uhid, create.get(), sizeof *create) < 0) std::perror("UHID_DESTROY");
    close(relay.uhid);
    libusb_release_interface(handle, 0);
    libusb_close(handle);
    libusb_exit(ctx);
    return relay.failed ? 1 : 0;
}
