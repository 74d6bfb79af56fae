/*
 * Shows the mapper in the system tray, with a menu and an image that tells whether events are
 * being simulated. User actions leave as signals, except Quit, which goes straight to the
 * application. State comes in through setSimulating(), which updates the menu's check mark and
 * passes changes to StatusIconState; that class picks images by name, and IconView turns the names
 * into icons and tooltips on the Qt item.
 */
#include "ui/mapper_tray_item.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace garvish {

// Any name other than kStatusMenuIconImage gives the disabled image, so an unknown name still
// yields an icon.
QString trayIconPath(const std::string& imageName) {
    return imageName == kStatusMenuIconImage
               ? QStringLiteral(":/garvish/mapper/statusMenuIcon.svg")
               : QStringLiteral(":/garvish/mapper/statusMenuIconDisabled.svg");
}

// The tray item's image by name.
class MapperTrayItem::IconView final : public StatusIconView {
public:
    // Keeps a reference only, so the tray item must outlive this view.
    explicit IconView(QSystemTrayIcon& item) : item_(item) {}
    void setImage(const std::string& imageName) override {
        item_.setIcon(QIcon(trayIconPath(imageName)));
        item_.setToolTip(
            imageName == kStatusMenuIconImage
                ? QApplication::translate("MainController", "Garvish: simulating events")
                : QApplication::translate("MainController", "Garvish"));
    }

private:
    QSystemTrayIcon& item_;
};

MapperTrayItem::MapperTrayItem(RunLoop& loop, QObject* parent)
    : QObject(parent), menu_(std::make_unique<QMenu>()) {
    menu_->setAccessibleName(QApplication::translate("MainController", "Garvish"));
    QAction* show =
        menu_->addAction(QApplication::translate("MainController", "Show Garvish"));
    // The controller's settings also from here: its own tray item may be switched off.
    controllerSettings_ =
        menu_->addAction(QApplication::translate("MainController", "Controller Settings..."));
    // Off until setControllerSettingsEnabled() turns it on.
    controllerSettings_->setEnabled(false);
    simulate_ = menu_->addAction(QApplication::translate("MainController", "Simulate Events"));
    simulate_->setCheckable(true);
    menu_->addSeparator();
    quit_ = menu_->addAction(QApplication::translate("MainController", "Quit"));
    item_ = std::make_unique<QSystemTrayIcon>();
    // The tray item does not take ownership of the menu. menu_ is declared before item_, so it is
    // destroyed after it.
    item_->setContextMenu(menu_.get());
    statusIcon_ = std::make_unique<StatusIconState>(std::make_shared<IconView>(*item_), loop);

    connect(show, &QAction::triggered, this, &MapperTrayItem::showRequested);
    connect(item_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Only a plain click counts. A request for the context menu also arrives as an
                // activation, and must not bring up the window as well.
                if (reason == QSystemTrayIcon::Trigger) emit showRequested();
            });
    // triggered() fires when the user picks the item, not on setChecked(), so setSimulating() does
    // not come back as a new request.
    connect(simulate_, &QAction::triggered, this, &MapperTrayItem::simulatingEventsToggled);
    connect(controllerSettings_, &QAction::triggered, this,
            &MapperTrayItem::controllerSettingsRequested);
    connect(quit_, &QAction::triggered, qApp, &QCoreApplication::quit);
}

MapperTrayItem::~MapperTrayItem() {
    // The state object goes first because its view refers to item_; after this it can no longer
    // set an image there.
    statusIcon_.reset();
    item_->hide();
}

void MapperTrayItem::show() {
    statusIcon_->createStatusItem();
    item_->show();
}

void MapperTrayItem::setSimulating(bool on) {
    simulate_->setChecked(on);
    // The check mark is set on every call, since a click may already have flipped it, but
    // StatusIconState hears only of real changes. A second setSimulating(true) stops here.
    if (on == statusIcon_->simulating()) return;
    if (on)
        statusIcon_->eventSimulationStarted();
    else
        statusIcon_->eventSimulationStopped();
}

void MapperTrayItem::setControllerSettingsEnabled(bool enabled) {
    controllerSettings_->setEnabled(enabled);
}

}  // namespace garvish
