/*
 * Builds the parts of the mapping list's user interface around one GXMappingList and connects
 * them. Choices in a menu come back here as delegate calls and go to the list or open the popup,
 * while files to open go to the import rules. The parts refer to one another, so their order of
 * construction and destruction matters.
 */
#include "ui_mappings/mappings_ui.h"

#include <filesystem>

namespace garvish {

// weak_from_this() in addMappingMenu needs a shared owner, so the constructor is private and this
// is the way in.
std::shared_ptr<MappingsUi> MappingsUi::create(MappingsUiServices services) {
    return std::shared_ptr<MappingsUi>(new MappingsUi(std::move(services)));
}

MappingsUi::MappingsUi(MappingsUiServices services) : services_(std::move(services)) {
    GXMappingList& list = *services_.list;
    view_ = std::make_unique<GXMappingsViewController>(list, services_.trigger);
    importWindow_ = std::make_unique<QtImportWindow>(
        services_.window, *services_.sheets, services_.restoreToForeground, services_.presentError);
    import_ = std::make_unique<GXMappingImport>(list, *view_, *importWindow_);
    delegate_ = std::make_unique<MappingListViewDelegate>(list, *import_);
    view_->setDelegate(delegate_.get());
    view_->setErrorPresenter(services_.presentError);
    dialogs_ = std::make_unique<MappingFileDialogs>(services_.window, *import_,
                                                    [&list] { return list.currentMapping(); });
}

// Members are destroyed in reverse order, the delegate before the view, so the view must let go of
// it first.
MappingsUi::~MappingsUi() {
    menus_.clear();
    view_->setDelegate(nullptr);
}

GXMappingMenuController* MappingsUi::addMappingMenu(QMenu* menu, int firstMappingIndex, bool keys,
                                                    QAction* eventSimulationToggle) {
    auto controller = std::make_unique<GXMappingMenuController>(menu, *services_.center);
    controller->setFirstMappingIndex(firstMappingIndex);
    controller->setHasKeyEquivalents(keys);
    controller->setEventSimulationToggle(eventSimulationToggle);
    controller->setDelegate(weak_from_this());
    controller->mappingsListDidChange(services_.list->mappings(), services_.list->currentMapping());
    // menus_ owns the controller; the returned pointer stays valid as the vector grows, because
    // only the unique_ptrs move.
    menus_.push_back(std::move(controller));
    return menus_.back().get();
}

// Relative names are resolved against this process's working directory.
void MappingsUi::openFiles(const QList<QByteArray>& files) {
    std::vector<std::filesystem::path> paths;
    for (const QByteArray& file : files)
        paths.push_back(std::filesystem::absolute(file.toStdString()));
    import_->applicationOpenFiles(paths);
}

void MappingsUi::mappingWasChosen(const std::shared_ptr<GXMapping>& mapping) {
    services_.list->activateMapping(mapping);
}

void MappingsUi::mappingListShouldOpen() {
    if (services_.restoreToForeground) services_.restoreToForeground();
    view_->mappingTriggerClicked();
}

}  // namespace garvish
