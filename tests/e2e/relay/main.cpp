// garvish-e2e-relay: the floor a user-space driver can reach, for the measure scenario.
// It takes the wired pad from xpad, keeps one interrupt read going with libusb and turns
// every completed report into one /dev/uinput write of the events garvish's pad gives for
// it (the same encoder, codes and device), nothing else: no trace, no notification, no
// decoding beyond the A button, no force feedback. Published as "Garvish Relay"; stops on
// SIGINT or SIGTERM.
#include <libusb.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "driver/vhid_device.h"
#include "driver/zuzoroz_oderez.h"
#include "platform/linux/uinput/gamepad_event_encoder.h"
#include "platform/linux/uinput/gamepad_uinput_node.h"
#include "platform/linux/uinput/uinput_gamepad_device.h"

namespace {

volatile std::sig_atomic_t stopping = 0;
void stop(int) { stopping = 1; }

struct Relay {
    std::unique_ptr<garvish::GamepadUinputNode> node;
    std::unique_ptr<garvish::GamepadEventEncoder> encoder;
    std::vector<std::uint8_t> released, pressed;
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
        if (!relay->node->writeEvents(relay->encoder->encode(a ? relay->pressed : relay->released)))
            std::perror("garvish-e2e-relay: uinput write");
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
            if ((ep.bEndpointAddress & 0x80) &&
                (ep.bmAttributes & 3) == LIBUSB_TRANSFER_TYPE_INTERRUPT)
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
    garvish::VHIDDevice pad(garvish::VHIDDevice::kGamepadType, 3,
                            garvish::ZuzorozOderez::kGamepadButtons, false);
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

    auto encoder = garvish::GamepadEventEncoder::fromDescriptor(pad.descriptor());
    if (!encoder) return 1;
    relay.encoder = std::make_unique<garvish::GamepadEventEncoder>(std::move(*encoder));
    auto node = garvish::LinuxGamepadUinputNode::create(
        garvish::UinputGamepadDevice::description(*relay.encoder, "Garvish Relay", relay.released));
    if (!node) {
        std::fprintf(stderr, "garvish-e2e-relay: %s\n", node.error().localizedDescription.c_str());
        return 1;
    }
    relay.node = std::move(*node);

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
    relay.node.reset();
    libusb_release_interface(handle, 0);
    libusb_close(handle);
    libusb_exit(ctx);
    return relay.failed ? 1 : 0;
}
