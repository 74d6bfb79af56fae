#include "controller_ui/controller_settings_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "driver/tray_settings.h"
#include "driver/zuzoroz_oderez.h"
#include "foundation/user_defaults.h"
#include "qt/user_windows.h"
#include "qt/window_placement.h"
#include "ui_controller_settings_window.h"

namespace garvish {

namespace {
// The front end's status text once a controller is connected.
constexpr const char* kConnectedText = "CONNECTED";

int stateOf(const QCheckBox* box) { return box->checkState() == Qt::Checked ? 1 : 0; }
}  // namespace

ControllerSettingsWindow::ControllerSettingsWindow(std::weak_ptr<ZuzorozOderez> frontEnd,
                                                   UserDefaults& defaults, bool trayAvailable,
                                                   QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::ControllerSettingsWindow>()),
      frontEnd_(std::move(frontEnd)),
      defaults_(defaults),
      trayAvailable_(trayAvailable) {
    // The form scrolls where the screen is too small for it.
    auto* content = new QWidget;
    ui_->setupUi(content);
    setWindowTitle(content->windowTitle());
    setAccessibleName(content->accessibleName());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollableContent(content));
    placeOnScreen(this, content->sizeHint());
    setWindowIcon(QIcon(QStringLiteral(":/garvish/statusConnected.svg")));
    ui_->controllerPicture->setFrontEnd(frontEnd_);

    struct Invert {
        QCheckBox* box;
        void (ZuzorozOderez::*action)(int);
    };
    for (const Invert& i : {Invert{ui_->invertLeftX, &ZuzorozOderez::invertLeftX},
                            Invert{ui_->invertLeftY, &ZuzorozOderez::invertLeftY},
                            Invert{ui_->invertRightX, &ZuzorozOderez::invertRightX},
                            Invert{ui_->invertRightY, &ZuzorozOderez::invertRightY}}) {
        connect(i.box, &QCheckBox::toggled, this, [this, i] {
            withFrontEnd([&](ZuzorozOderez& z) { (z.*i.action)(stateOf(i.box)); });
        });
    }
    connect(ui_->setButton, &QPushButton::clicked, this,
            [this] { withFrontEnd([](ZuzorozOderez& z) { z.set3rdParty(); }); });
    connect(ui_->resetButton, &QPushButton::clicked, this,
            [this] { withFrontEnd([](ZuzorozOderez& z) { z.reset3rdParty(); }); });
    connect(ui_->helpButton, &QPushButton::clicked, this,
            [this] { withFrontEnd([](ZuzorozOderez& z) { z.thirdPartyHelp(); }); });
    // The boxes follow their state, not clicks: assistive technologies switch a box through
    // toggle(), which clicks nothing. The front end's own writes come with signals blocked.
    connect(ui_->showMenuBarMenuButton, &QCheckBox::toggled, this, [this] {
        withFrontEnd(
            [&](ZuzorozOderez& z) { z.toggleMenuBarMenu(stateOf(ui_->showMenuBarMenuButton)); });
    });
    connect(ui_->hideDockIconButton, &QCheckBox::toggled, this, [this] {
        const int state = stateOf(ui_->hideDockIconButton);
        // The check box is bound to its own setting; the front end applies its rule.
        TraySettings(defaults_).setTrayOnlyChosen(state != 0);
        withFrontEnd([&](ZuzorozOderez& z) { z.hideDockIcon(state); });
    });
    connect(ui_->loginItemsButton, &QCheckBox::toggled, this, [this](bool on) {
        withFrontEnd([&](ZuzorozOderez& z) {
            // The entry is toggled only where it differs from what the box now shows, and
            // the box then shows the entry as it is, also when writing it failed.
            if (z.isLaunchAtStartup() != on) z.toggleStartAtLogin(on ? 1 : 0);
            setCheckBoxState(PanelCheckBox::LoginItems, z.isLaunchAtStartup());
        });
    });

    setTrayAvailable(trayAvailable_);
}

void ControllerSettingsWindow::setTrayAvailable(bool available) {
    trayAvailable_ = available;
    for (QCheckBox* box : {ui_->showMenuBarMenuButton, ui_->hideDockIconButton}) {
        box->setEnabled(available);
        box->setToolTip(available ? QString() : noTrayExplanation());
    }
}

void ControllerSettingsWindow::startHidden(bool trayOnly) {
    hide();
    setOpensOnFirstConnection(!trayOnly);
}

ControllerSettingsWindow::~ControllerSettingsWindow() = default;

QString ControllerSettingsWindow::noTrayExplanation() {
    return tr("This desktop shows no system tray, so garvish cannot put an item there.");
}

template <typename F>
void ControllerSettingsWindow::withFrontEnd(F action) {
    if (auto z = frontEnd_.lock()) action(*z);
}

ControllerPictureView* ControllerSettingsWindow::picture() const { return ui_->controllerPicture; }

QCheckBox* ControllerSettingsWindow::checkBox(PanelCheckBox box) const {
    switch (box) {
        case PanelCheckBox::InvertLeftX:
            return ui_->invertLeftX;
        case PanelCheckBox::InvertLeftY:
            return ui_->invertLeftY;
        case PanelCheckBox::InvertRightX:
            return ui_->invertRightX;
        case PanelCheckBox::InvertRightY:
            return ui_->invertRightY;
        case PanelCheckBox::MenuBarMenu:
            return ui_->showMenuBarMenuButton;
        case PanelCheckBox::LoginItems:
            return ui_->loginItemsButton;
        case PanelCheckBox::HideDockIcon:
            return ui_->hideDockIconButton;
    }
    return nullptr;
}

void ControllerSettingsWindow::setConnectionStatusText(const std::string& text) {
    ui_->connectionStatusText->setText(QString::fromStdString(text));
    // The first controller ever connected brings the window up by itself, once.
    if (opensOnFirstConnection_ && isFirstConnection(text, defaults_)) {
        (void)defaults_.setObjectForKey(kOpenedOnConnectionKey, true);
        bringToFront();
    }
}

bool ControllerSettingsWindow::isFirstConnection(const std::string& text,
                                                 const UserDefaults& defaults) {
    return text == kConnectedText && !defaults.boolForKey(kOpenedOnConnectionKey);
}

void ControllerSettingsWindow::setCheckBoxState(PanelCheckBox box, bool on) {
    const QSignalBlocker quiet(checkBox(box));
    checkBox(box)->setChecked(on);
}

void ControllerSettingsWindow::setCheckBoxEnabled(PanelCheckBox box, bool enabled) {
    const bool trayBox = box == PanelCheckBox::MenuBarMenu || box == PanelCheckBox::HideDockIcon;
    // Without a tray the tray options stay off whatever the rules say.
    if (trayBox && !trayAvailable_) enabled = false;
    checkBox(box)->setEnabled(enabled);
}

void ControllerSettingsWindow::setIdentifierTexts(const std::string& vendorID,
                                                  const std::string& productID) {
    ui_->vendorID->setText(QString::fromStdString(vendorID));
    ui_->productID->setText(QString::fromStdString(productID));
}

std::string ControllerSettingsWindow::vendorIDText() const {
    return ui_->vendorID->text().toStdString();
}

std::string ControllerSettingsWindow::productIDText() const {
    return ui_->productID->text().toStdString();
}

void ControllerSettingsWindow::picturesChanged() { ui_->controllerPicture->picturesChanged(); }

void ControllerSettingsWindow::bringToFront() { showAndRaise(this); }

void ControllerSettingsWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (closingQuits())
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

bool ControllerSettingsWindow::closingQuits() const {
    // The application goes on while a window or a tray item is left to reach it by (the
    // mapper's item is there wherever a tray is); closing the last of them quits.
    auto z = frontEnd_.lock();
    const bool trayItemLeft = trayAvailable_ || (z && z->statusItem());
    return !trayItemLeft && otherVisibleUserWindows(this).isEmpty();
}

}  // namespace garvish
