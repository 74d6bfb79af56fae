/*
 * Ties one controller to a virtual game pad and to the window that may show it. create() builds
 * the pad model and subscribes to the notifications; start() then opens the controller, posts the
 * read and publishes the pad. withdrawGamepad() drops the published device but keeps the model for
 * the next publication. An input change travels from the model through VHIDDeviceStateChanged() to
 * the published device first and to the view second. Model, published device and rumble effects
 * can each be absent, so the methods test them before use.
 */
#include "driver/zuzoroz_oderez.h"

#include <mutex>

#include "driver/pad_extras.h"
#include "driver/tray_settings.h"
#include "foundation/log.h"

namespace garvish {

namespace {
// Held weakly, so this global never keeps a front end alive. Once the shared one is destroyed,
// lock() yields null and the next front end created takes its place.
std::weak_ptr<ZuzorozOderez> theFrontEnd;
// Guards the creation of the one front end.
std::mutex theFrontEndLock;

constexpr std::uint8_t kConfiguration = 1;
constexpr std::uint8_t kAlternateSetting = 1;
// The direction value of an endpoint that the host reads from, as start() compares it.
constexpr std::uint8_t kDirectionIn = 1;
}  // namespace

// The result keeps the front end alive while the caller holds it, and is empty before the first
// creation and after the shared one is gone.
std::shared_ptr<ZuzorozOderez> sharedZuzorozOderez() { return theFrontEnd.lock(); }

ZuzorozOderez::ZuzorozOderez(XboxOneController& controller) : controller_(controller) {}

std::shared_ptr<ZuzorozOderez> ZuzorozOderez::create(XboxOneController& controller,
                                                     NotificationCenter& notifications,
                                                     UserDefaults& defaults,
                                                     const BrindleDeviceFactory& publish,
                                                     ControllerPanelServices services) {
    // Held until create() returns, so that the check for an existing front end and its recording
    // form one step when two threads create at once.
    std::lock_guard<std::mutex> lock(theFrontEndLock);
    // The controller has one front end; while it lives, a second creation yields nothing.
    if (controller.frontEnd()) return nullptr;
    // The constructor is private, which rules out make_shared. The object must have its shared
    // owner before buildGamepad() runs, because weak_from_this() is empty until then and the pad
    // would get no delegate.
    std::shared_ptr<ZuzorozOderez> self(new ZuzorozOderez(controller));
    // Recorded before anything else, so that nothing below can make a second one.
    controller.setFrontEnd(self.get());
    if (!theFrontEnd.lock()) theFrontEnd = self;
    self->defaults_ = &defaults;
    self->services_ = std::move(services);
    if (self->services_.loop) {
        // Once the flag is stored, later starts skip this and leave the user's own choice about
        // the tray item alone.
        if (!defaults.boolForKey("firstStartDone")) {
            TraySettings(defaults).setTrayItemShown(true);
            defaults.setObjectForKey("firstStartDone", true);
        }
    }
    self->publish_ = publish;
    self->buildGamepad();

    self->leftX = defaults.boolForKey("invertLeftX") ? -1 : 1;
    self->leftY = defaults.boolForKey("invertLeftY") ? -1 : 1;
    self->rightX = defaults.boolForKey("invertRightX") ? -1 : 1;
    self->rightY = defaults.boolForKey("invertRightY") ? -1 : 1;

    // The handlers carry a plain pointer: a shared one would keep the front end alive for as long
    // as they stay registered.
    ZuzorozOderez* raw = self.get();
    // Each pad's driver posts about its own pad; a notification without one is for all.
    auto mine = [raw](const Notification& n) {
        return n.object == nullptr || n.object == &raw->controller();
    };
    self->onRemoved_ = notifications.addObserver(
        kDeviceRemovedNotification, nullptr, [raw, mine](const Notification& n) {
            if (mine(n)) raw->notConnected();
        });
    self->onConnected_ = notifications.addObserver(
        kDeviceConnectedNotification, nullptr, [raw, mine](const Notification& n) {
            if (mine(n)) raw->connected();
        });
    self->onConnecting_ = notifications.addObserver(
        kConnectingNotification, nullptr, [raw, mine](const Notification& n) {
            if (mine(n)) raw->connecting();
        });

    if (self->services_.loop) {
        // The loop may run this task after the front end is gone; the weak pointer then yields
        // null and nothing happens.
        std::weak_ptr<ZuzorozOderez> weak = self;
        self->services_.loop->postDelayed(std::chrono::nanoseconds(0), [weak] {
            if (auto me = weak.lock()) me->updateButtonState();
        });
    }

    controller.setFrontEnd(raw);
    return self;
}

ZuzorozOderez::~ZuzorozOderez() {
    // The driver quits: the pad goes, and the controller stops rumbling.
    m_Brindle.reset();
    // The published device was given a plain pointer to these effects, so it is dropped before
    // them. The effects write through controller_, which must therefore outlive this object.
    if (rumble_) rumble_->stopAll();
    // Clearing the record lets a later create() succeed for the same controller.
    if (controller_.frontEnd() == this) controller_.setFrontEnd(nullptr);
}

void ZuzorozOderez::start() {
    XboxOneController& c = controller_;
    std::FILE* trace = c.trace();
    if (!c.m_ReadBuffer)
        c.m_ReadBuffer = std::make_unique<std::array<std::uint8_t, kLargestRead>>();
    std::fputs(" \n", trace);

    c.openDevice();
    c.setConfiguration(kConfiguration);
    const std::uint8_t count = c.interfaceCount();
    // Without an interface there is nothing to read from: no pad is published and the status stays
    // as it was.
    if (count == 0) return;

    for (std::uint8_t i = 0; i < count; ++i) {
        c.openInterface(i);
        c.setAlternateInterface(i, kAlternateSetting);
        const std::uint8_t endpoints = c.numEndpoints(i);
        // Completions arrive through the run loop: nothing to set up per interface here.
        if (i == 0) {
            // The read is posted before the endpoints are walked, so it is already pending when
            // the start-up sequence goes out below.
            c.m_ReadLength = kLargestRead;
            c.postRead();
        }
        for (std::uint8_t j = 0; j < endpoints; ++j) {
            std::uint8_t direction = 0, number = 0, transferType = 0, interval = 0;
            std::uint16_t maxPacketSize = 0;
            const bool ok = c.pipeProperties(i, j, &direction, &number, &transferType,
                                             &maxPacketSize, &interval);
            // With one IN and one OUT endpoint on interface 0 the sequence is sent once; the other
            // interfaces never trigger it.
            if (i == 0 && ok && direction == kDirectionIn) c.sendStartupSequence();
        }
    }
    publishGamepad();
    // The trace's next packet ends this line; without a trace it is a line of its own.
    std::fputs(c.packetTrace() ? "device is connected" : "device is connected\n", trace);
    connected();
}

// Works before or after publishGamepad(): a pad already published gets the effects here, a later
// one gets them there. A second call changes nothing, so the first loop stays in use.
void ZuzorozOderez::enableRumble(RunLoop& loop) {
    if (rumble_) return;
    rumble_ = std::make_unique<RumbleEffects>(
        loop, [this](std::span<const std::uint8_t> packet) { controller_.writePacket(packet); });
    if (m_Brindle) m_Brindle->setForceFeedback(rumble_.get());
}

void ZuzorozOderez::buildGamepad() {
    const PadIdentity& pad = controller_.pad();
    m_VHID = std::make_shared<VHIDDevice>(VHIDDevice::kGamepadType, 3, kGamepadButtons, false,
                                          padExtras(pad));
    gamepadFeatures_ = {pad.features, pad.paddles};
    // Done before the delegate is set, so the resting values of a new pad are not passed on as
    // input.
    putGamepadAtRest();
    m_VHID->setDelegate(weak_from_this());
}

void ZuzorozOderez::publishGamepad() {
    if (m_Brindle || !publish_ || !m_VHID) return;
    // Another model than the pad was made for: its extra inputs differ.
    const PadIdentity& pad = controller_.pad();
    if (gamepadFeatures_ != std::make_pair(pad.features, pad.paddles)) buildGamepad();
    // The pad's current state goes along with its description. If the factory answers none,
    // m_Brindle stays empty and a later call tries again.
    m_Brindle = publish_(m_VHID->descriptor(), kProductString, m_VHID->state());
    if (m_Brindle && rumble_) m_Brindle->setForceFeedback(rumble_.get());
}

void ZuzorozOderez::withdrawGamepad() {
    m_Brindle.reset();
    if (rumble_) rumble_->stopAll();
    // The published device is already gone, so these changes can reach the view but no client.
    putGamepadAtRest();
    for (ControllerPicture* p :
         {&aButton, &bButton, &xButton, &yButton, &dupButton, &ddownButton, &dleftButton,
          &drightButton, &guideButton, &menuButton, &leftStickButton, &rightStickButton,
          &leftTriggerButton, &rightTriggerButton, &leftScopeButton, &rightScopeButton, &leftStick,
          &rightStick, &xboxButton})
        p->hidden = true;
    if (services_.view) services_.view->picturesChanged();
}

void ZuzorozOderez::putGamepadAtRest() {
    // As a report of zeros leaves it: nothing pressed, sticks centred, triggers released.
    if (!m_VHID) return;
    for (int i = 0; i < m_VHID->buttonCount(); ++i) m_VHID->setButtonPressed(i, false);
    for (std::size_t i = 0; i < m_VHID->extras().axes.size(); ++i)
        m_VHID->setExtraValue(static_cast<int>(i), m_VHID->extras().axes[i].minimum);
    m_VHID->setPointerPosition(0, VHIDPoint{0, 0});
    m_VHID->setPointerPosition(1, VHIDPoint{0, 0});
    // The third pointer carries the triggers, not a stick: released is (-1, 1), while (0, 0) would
    // leave both half pulled.
    m_VHID->setPointerPosition(2, VHIDPoint{-1, 1});
}

std::string ZuzorozOderez::statusText() const {
    switch (status_) {
        case Status::Connected:
            return "CONNECTED";
        case Status::Connecting:
            return "CONNECTING";
        case Status::NotConnected:
            break;
    }
    return "NOT CONNECTED";
}

void ZuzorozOderez::VHIDDeviceStateChanged(VHIDDevice& /*device*/,
                                           const std::vector<std::uint8_t>& state) {
    // The report first: nothing waits in front of it. The window redraws at its next frame.
    if (m_Brindle) m_Brindle->updateHIDState(state);
    if (services_.view) services_.view->picturesChanged();
}

void ZuzorozOderez::beginPacket() {
    if (m_VHID) m_VHID->beginChanges();
}

void ZuzorozOderez::endPacket() {
    if (m_VHID) m_VHID->endChanges();
}

}  // namespace garvish
