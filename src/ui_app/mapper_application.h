#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <functional>
#include <memory>

#include "ui/main_controller.h"
#include "ui_mappings/mappings_ui.h"

namespace garvish {

// What the mapper's windows are put together with: the engine and the desktop's services
// (the Linux ones, or a test's fakes), and the way to the controller's settings window.
struct MapperApplicationServices {
    MainControllerServices controller;
    // Brings the controller's settings window forward; none: there is no driver, and the
    // window's item for it is hidden.
    std::function<void()> openControllerSettings;
};

// The mapper's windows put together: the main window and its controller, the tray item
// with the mappings before "Quit", the "Mappings" menu (import, export, the mappings under
// Ctrl+1 to Ctrl+9), the mapping list at the mapping button, the box under the input tree,
// and the sheet that tells when the settings are not saved.
class MapperApplication final : public QObject {
    Q_OBJECT
public:
    explicit MapperApplication(MapperApplicationServices services, QObject* parent = nullptr);
    ~MapperApplication() override;

    // Mapping files opened from the file manager or handed over by a later start; the names
    // are the bytes of the paths.
    void openFiles(const QList<QByteArray>& files);

    MainController& controller() const { return *controller_; }
    MappingsUi& mappings() const { return *mappings_; }

private:
    MainController* controller_ = nullptr;
    // Gone before the window it lives in.
    std::shared_ptr<MappingsUi> mappings_;
    std::shared_ptr<UserDefaults> defaults_;
};

}  // namespace garvish
