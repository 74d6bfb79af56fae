#pragma once

#include <memory>

#include "foundation/result.h"
#include "foundation/run_loop.h"
#include "platform/usb.h"

namespace garvish {

// The USB bus through libusb-1.0, which finds devices, follows their arrival and removal
// and reads their descriptors; an opened device's transfers go to usbfs directly (see
// usbfs_device.h). libusb's file descriptors are watched on the run loop and its events
// handled there without waiting, so every hotplug arrival or removal and every completion
// is delivered on the loop's thread; no thread blocks on a device.
class LibusbBus final : public UsbBus {
public:
    // The error when libusb cannot start.
    static Result<std::unique_ptr<LibusbBus>> create(RunLoop& loop);
    ~LibusbBus() override;
    LibusbBus(const LibusbBus&) = delete;
    LibusbBus& operator=(const LibusbBus&) = delete;

    std::unique_ptr<UsbService> firstMatchingService(const UsbDeviceMatch& match) override;
    std::unique_ptr<UsbNotification> addArrivalNotification(UsbDeviceMatch match,
                                                            Callback callback) override;
    std::unique_ptr<UsbNotification> addRemovalNotification(UsbDeviceMatch match,
                                                            Callback callback) override;

    struct Context;

private:
    explicit LibusbBus(std::shared_ptr<Context> context);
    std::unique_ptr<UsbNotification> addHotplug(int event, UsbDeviceMatch match, Callback callback);

    std::shared_ptr<Context> context_;
};

}  // namespace garvish
