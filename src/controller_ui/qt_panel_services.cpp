/*
 * Implements the front end's panel services with Qt: the tray item with its menu, modal alerts,
 * and process control. Text crosses the boundary as std::string and is converted here. The
 * settings callback given to createItem() is reached both from the menu and from a click on the
 * icon, while runModal() blocks its caller until the alert is answered.
 */
#include "controller_ui/qt_panel_services.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QUrl>

#include "controller_ui/controller_picture_view.h"

namespace garvish {

namespace {
QIcon statusIcon(StatusImage image) {
    // A tray icon may be wanted before any picture view exists, so the artwork is registered here
    // too; otherwise the icon paths would find nothing.
    ensureArtwork();
    return QIcon(image == StatusImage::Connected
                     ? QStringLiteral(":/garvish/statusConnected.svg")
                     : QStringLiteral(":/garvish/statusDisconnected.svg"));
}

class QtStatusItem final : public StatusItem {
public:
    explicit QtStatusItem(std::function<void()> settings) : menu_(new QMenu) {
        menu_->setAccessibleName(QCoreApplication::translate("QtStatusItem", "Garvish tray menu"));
        // The first item shows the connection text once the first status comes.
        first_ = menu_->addAction(QString());
        first_->setEnabled(true);
        QAction* settingsAction =
            menu_->addAction(QCoreApplication::translate("QtStatusItem", "Settings..."));
        // The action is also the context object, so the connection ends with it. The callback is
        // copied here and again into the click handler below.
        QObject::connect(settingsAction, &QAction::triggered, settingsAction, settings);
        icon_.setContextMenu(menu_.get());
        // A click on the item itself opens the window too, as users of most trays expect.
        QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_,
                         [settings](QSystemTrayIcon::ActivationReason reason) {
                             // Trigger is a plain click. Other reasons, such as the request for
                             // the context menu, must not open the window as well.
                             if (reason == QSystemTrayIcon::Trigger) settings();
                         });
        // No image until the first status; an empty icon would not be shown at all.
        icon_.setIcon(statusIcon(StatusImage::Disconnected));
        icon_.show();
    }
    ~QtStatusItem() override { icon_.hide(); }

    void setImage(StatusImage image) override { icon_.setIcon(statusIcon(image)); }
    void setToolTip(const std::string& text) override {
        icon_.setToolTip(QString::fromStdString(text));
    }
    void setFirstItemTitle(const std::string& title) override {
        first_->setText(QString::fromStdString(title));
    }

private:
    // Owned here because setContextMenu() does not take ownership. Members are destroyed in
    // reverse order, so icon_, declared later, goes before the menu it points to.
    std::unique_ptr<QMenu> menu_;
    QAction* first_ = nullptr;
    QSystemTrayIcon icon_;
};
}  // namespace

bool QtStatusBar::isAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

std::unique_ptr<StatusItem> QtStatusBar::createItem(std::function<void()> settings) {
    return std::make_unique<QtStatusItem>(std::move(settings));
}

// Returns the index of the chosen button in alert.buttons: with two buttons, the second gives 1.
// parent_ is a QPointer, so a parent destroyed earlier reads as null and the box is shown without
// one.
int QtAlertPresenter::runModal(const Alert& alert) {
    QMessageBox box(parent_ && parent_->isVisible() ? parent_.data() : nullptr);
    box.setIcon(QMessageBox::Warning);
    box.setText(QString::fromStdString(alert.message));
    box.setInformativeText(QString::fromStdString(alert.informativeText));
    box.setAccessibleName(QString::fromStdString(alert.message));
    if (box.parentWidget()) box.setWindowModality(Qt::WindowModal);
    std::vector<QPushButton*> buttons;
    for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
        // Only the first button accepts. With exactly two buttons the second is the sole reject
        // button, which Qt also uses for Escape, so Escape then returns 1.
        auto* b = box.addButton(QString::fromStdString(alert.buttons[i]),
                                i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        b->setAccessibleName(QString::fromStdString(alert.buttons[i]));
        buttons.push_back(b);
    }
    if (!buttons.empty()) box.setDefaultButton(buttons.front());
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
    // Reached when no listed button was clicked. With an empty list Qt supplies its own OK button,
    // and pressing that ends here too.
    return -1;
}

std::string QtApplicationControl::executablePath() const {
    return QCoreApplication::applicationFilePath().toStdString();
}

std::vector<std::string> QtApplicationControl::arguments() const {
    std::vector<std::string> out;
    for (const QString& a : arguments_) out.push_back(a.toStdString());
    return out;
}

bool QtApplicationControl::launchDetached(const std::vector<std::string>& argv) {
    // argv[0] is the program and the rest are its arguments, so an empty list has nothing to start
    // and must not reach the indexing below.
    if (argv.empty()) return false;
    QStringList rest;
    for (std::size_t i = 1; i < argv.size(); ++i) rest << QString::fromStdString(argv[i]);
    return QProcess::startDetached(QString::fromStdString(argv[0]), rest);
}

void QtApplicationControl::terminate() {
    // Queued, so the quit runs only when control is back in the event loop and the caller can
    // finish its work first.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
}

void QtApplicationControl::openURL(const std::string& url) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

}  // namespace garvish
