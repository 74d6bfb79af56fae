#pragma once

#include <QWidget>
#include <memory>

#include "driver/controller_panel.h"

class QCheckBox;

namespace Ui {
class ControllerSettingsWindow;
}

namespace garvish {

class UserDefaults;
class ZuzorozOderez;
class ControllerPictureView;

// The controller's settings window: a thin adapter that hands every act of the user to the
// front end and shows what the front end writes into it. The form is
// resources/forms/controller_settings_window.ui.
class ControllerSettingsWindow final : public QWidget, public ControllerPanelView {
    Q_OBJECT
public:
    // `trayAvailable` false disables the tray options and says why in their tooltip.
    ControllerSettingsWindow(std::weak_ptr<ZuzorozOderez> frontEnd, UserDefaults& defaults,
                             bool trayAvailable, QWidget* parent = nullptr);
    ~ControllerSettingsWindow() override;

    void setConnectionStatusText(const std::string& text) override;
    void setCheckBoxState(PanelCheckBox box, bool on) override;
    void setCheckBoxEnabled(PanelCheckBox box, bool enabled) override;
    void setIdentifierTexts(const std::string& vendorID, const std::string& productID) override;
    std::string vendorIDText() const override;
    std::string productIDText() const override;
    void picturesChanged() override;
    void bringToFront() override;

    ControllerPictureView* picture() const;
    // A tray that came up after us (a login start) makes the tray options usable.
    void setTrayAvailable(bool available);
    static QString noTrayExplanation();
    // The start: hidden, the mapper's window being the one a user launching garvish gets;
    // it opens by itself when the first controller connects, unless the user keeps garvish
    // in the tray (`trayOnly`).
    void startHidden(bool trayOnly);
    // Whether the window opens by itself the first time a controller connects (the user
    // default kOpenedOnConnectionKey remembers that it did).
    void setOpensOnFirstConnection(bool opens) { opensOnFirstConnection_ = opens; }
    static constexpr const char* kOpenedOnConnectionKey = "controllerSettingsOpenedOnConnection";
    // Whether `text` tells of the first controller ever connected, which opens the window.
    static bool isFirstConnection(const std::string& text, const UserDefaults& defaults);
    // Whether closing the window now ends the application: only when it leaves the user no
    // window and no tray item.
    bool closingQuits() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QCheckBox* checkBox(PanelCheckBox box) const;
    // Runs `action` on the front end while it lives.
    template <typename F>
    void withFrontEnd(F action);

    std::unique_ptr<Ui::ControllerSettingsWindow> ui_;
    std::weak_ptr<ZuzorozOderez> frontEnd_;
    UserDefaults& defaults_;
    bool trayAvailable_;
    bool opensOnFirstConnection_ = false;
};

}  // namespace garvish
