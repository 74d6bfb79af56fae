#pragma once

// The mapping list, its popup, the import rules and the sheets, on a window of their own,
// as the main window puts them together.
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "engine/gx_mapping_list.h"
#include "foundation/notification_center.h"
#include "foundation/user_defaults.h"
#include "mapping/output_key_press.h"
#include "temp_dir.h"
#include "ui/sheet_presenter.h"
#include "ui_logic/mapping_import.h"
#include "ui_mappings/gx_mappings_view_controller.h"
#include "ui_mappings/mapping_file_dialogs.h"
#include "ui_mappings/mapping_list_view_delegate.h"

namespace garvish::test {

struct MappingsRig {
    TempDir dir;
    NotificationCenter center;
    std::shared_ptr<MemoryUserDefaults> defaults = std::make_shared<MemoryUserDefaults>();
    GXMappingList list{defaults, center, nullptr, this};
    QWidget window;
    QPushButton* trigger = new QPushButton(&window);
    std::vector<Error> errors;
    // Also told of every error (the error queue), when set.
    std::function<void(const Error&)> errorSink;
    int restored = 0;
    // The window's sheet queue, where conflict alerts take their turn.
    QtSheetPresenter* presenter = nullptr;
    std::unique_ptr<SheetQueue> sheets;
    std::unique_ptr<GXMappingsViewController> view;
    std::unique_ptr<QtImportWindow> importWindow;
    std::unique_ptr<GXMappingImport> import;
    std::unique_ptr<MappingListViewDelegate> delegate;

    // A list of "(default)" and then `names`.
    explicit MappingsRig(const std::vector<std::string>& names = {}) {
        for (const auto& name : names) list.addMapping(std::make_shared<GXMapping>(name));
        window.resize(400, 300);
        trigger->setObjectName(QStringLiteral("mappingListTrigger"));
        auto owned = std::make_shared<QtSheetPresenter>(&window);
        presenter = owned.get();
        sheets = std::make_unique<SheetQueue>(owned);
        presenter->setQueue(sheets.get());
        view = std::make_unique<GXMappingsViewController>(list, trigger);
        importWindow = std::make_unique<QtImportWindow>(
            &window, *sheets, [this] { ++restored; }, [this](const Error& e) { error(e); });
        import = std::make_unique<GXMappingImport>(list, *view, *importWindow);
        delegate = std::make_unique<MappingListViewDelegate>(list, *import);
        view->setDelegate(delegate.get());
        view->setErrorPresenter([this](const Error& e) { error(e); });
        view->setDragFolder(dir.path());
        const auto current = list.indexOfMapping(list.currentMapping().get());
        view->changedActiveMappingToIndex(current);
    }

    void error(const Error& e) {
        errors.push_back(e);
        if (errorSink) errorSink(e);
    }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& m : list.mappings()) out.push_back(m->name());
        return out;
    }
    std::string current() const { return list.currentMapping()->name(); }

    // A mapping named `name` that binds Button 1 of a pad to `key`.
    static std::shared_ptr<GXMapping> keyMapping(const std::string& name, std::uint16_t key) {
        auto m = std::make_shared<GXMapping>(name);
        m->setOutputForUID(std::make_shared<GXOutputKeyPress>(key), "1118:721:1~Button 1");
        return m;
    }
    std::filesystem::path keyFile(const std::string& file, const std::string& name,
                                  std::uint16_t key) {
        const auto path = dir.path() / file;
        if (!keyMapping(name, key)->writeToURL(path)) std::abort();
        return path;
    }

    // A mapping file named `file` in the rig's folder holding a mapping named `name`.
    std::filesystem::path mappingFile(const std::string& file, const std::string& name) {
        const auto path = dir.path() / file;
        if (!GXMapping(name).writeToURL(path)) std::abort();
        return path;
    }
};

}  // namespace garvish::test
