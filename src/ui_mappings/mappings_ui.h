#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "engine/gx_mapping_list.h"
#include "foundation/notification_center.h"
#include "ui_logic/mapping_import.h"
#include "ui_mappings/gx_mapping_menu_controller.h"
#include "ui_mappings/gx_mappings_view_controller.h"
#include "ui_mappings/mapping_file_dialogs.h"
#include "ui_mappings/mapping_list_view_delegate.h"

class QAbstractButton;
class QMenu;
class QWidget;

namespace garvish {

// What the mapping list's pieces need of the main window.
struct MappingsUiServices {
    GXMappingList* list = nullptr;
    // The main window: the sheets' parent.
    QWidget* window = nullptr;
    // The mapping button the list opens at; may be null.
    QAbstractButton* trigger = nullptr;
    NotificationCenter* center = &NotificationCenter::defaultCenter();
    // Brings the application out of the tray and the main window to the front.
    std::function<void()> restoreToForeground;
    // The main window's sheet queue (required): the conflict alert takes its turn there.
    SheetQueue* sheets = nullptr;
    // Errors, to the same queue.
    std::function<void(const Error&)> presentError;
};

// The mapping list's popup, the mapping menus, the import and export dialogs and the import
// rules, put together for one main window; also the menus' delegate.
class MappingsUi final : public GXMappingMenuDelegate,
                         public std::enable_shared_from_this<MappingsUi> {
public:
    static std::shared_ptr<MappingsUi> create(MappingsUiServices services);
    ~MappingsUi() override;
    MappingsUi(const MappingsUi&) = delete;
    MappingsUi& operator=(const MappingsUi&) = delete;

    GXMappingsViewController& view() { return *view_; }
    QtImportWindow& importWindow() { return *importWindow_; }
    GXMappingImport& import() { return *import_; }
    MappingFileDialogs& dialogs() { return *dialogs_; }

    // Gives `menu` a mapping section from `firstMappingIndex` on, filled at once; with
    // `keys` its first nine items get Ctrl+1 to Ctrl+9.
    GXMappingMenuController* addMappingMenu(QMenu* menu, int firstMappingIndex, bool keys,
                                            QAction* eventSimulationToggle = nullptr);

    // Mapping files opened from the file manager or handed over by a later start: each is
    // imported in turn, and the last one read is the mapping in effect.
    // The names are the bytes of the paths, as the command line had them.
    void openFiles(const QList<QByteArray>& files);

    void mappingWasChosen(const std::shared_ptr<GXMapping>& mapping) override;
    void mappingListShouldOpen() override;

private:
    explicit MappingsUi(MappingsUiServices services);

    MappingsUiServices services_;
    std::unique_ptr<GXMappingsViewController> view_;
    std::unique_ptr<QtImportWindow> importWindow_;
    std::unique_ptr<GXMappingImport> import_;
    std::unique_ptr<MappingListViewDelegate> delegate_;
    std::unique_ptr<MappingFileDialogs> dialogs_;
    std::vector<std::unique_ptr<GXMappingMenuController>> menus_;
};

}  // namespace garvish
