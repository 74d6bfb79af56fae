#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/gx_mapping_list.h"
#include "foundation/result.h"
#include "mapping/mapping.h"

namespace garvish {

// The row operations of the mapping list's view that an import drives.
class GXMappingListRows {
public:
    virtual ~GXMappingListRows() = default;
    virtual void beginUpdates() = 0;
    virtual void addedMappingAtIndexStartEditing(std::int64_t index, bool startEditing) = 0;
    virtual void endUpdates() = 0;
};

// What an import asks of the main window.
class GXImportWindow {
public:
    virtual ~GXImportWindow() = default;
    // Shows the main window in front, the application out of its tray-only state.
    virtual void restoreToForeground() = 0;
    // Queues an error sheet on the main window.
    virtual void presentErrorSheet(const Error& error) = 0;
    // Shows the conflict alert as a sheet, in its turn among the window's sheets, and calls
    // `done` with the return code of the button chosen (1000 + its position), later, on the
    // main loop.
    virtual void showConflictAlert(const std::string& message, const std::string& information,
                                   const std::vector<std::string>& buttons,
                                   std::function<void(std::int64_t returnCode)> done) = 0;
};

// The answers of the conflict alert, by the position of their button.
inline constexpr std::int64_t kImportAndMerge = 1000;
inline constexpr std::int64_t kCancelImport = 1001;
inline constexpr std::int64_t kImportNewMapping = 1002;

// Brings mapping files into the mapping list by the three roads a file can take (opened
// from the file manager, picked in the import dialog, dropped on the list), deciding for a
// mapping whose name is taken whether it is merged silently, asked about, or added; and
// writes a mapping out.
class GXMappingImport {
public:
    enum class Road { FileManager, ImportDialog, Drop };

    GXMappingImport(GXMappingList& list, GXMappingListRows& rows, GXImportWindow& window);

    // A file opened from the file manager: the window comes to the front, the mapping is
    // appended and made current. True exactly when the file held a readable mapping.
    bool applicationOpenFile(const std::filesystem::path& path);
    // Many files opened at once, each as by applicationOpenFile, as one change of the list
    // (one save, one announcement); the last mapping added is activated once, at the end.
    void applicationOpenFiles(const std::vector<std::filesystem::path>& paths);
    // A file picked in the import dialog: appended, not made current.
    void importFromDialog(const std::filesystem::path& path);
    // A file dropped on the list at `index`: inserted there. The reading error when the file
    // held no readable mapping (the list view shows it).
    Result<void> importMappingFromURLAtIndex(const std::filesystem::path& path, std::int64_t index);

    // Writes `mapping` (taken when the export began) to `path`; a failure becomes an error
    // sheet. Nothing is left half-written.
    void exportMapping(const GXMapping& mapping, const std::filesystem::path& path);

    // The import decision for a mapping read from a file.
    void decide(Road road, const Result<std::shared_ptr<GXMapping>>& read, std::int64_t index);

private:
    void add(Road road, const std::shared_ptr<GXMapping>& mapping, std::int64_t index);
    void promptForMappingAtIndex(const std::shared_ptr<GXMapping>& mapping, std::int64_t index);
    void mappingConflictDidResolve(std::int64_t returnCode, const std::shared_ptr<GXMapping>& old,
                                   const std::shared_ptr<GXMapping>& imported, std::int64_t index);

    GXMappingList& list_;
    GXMappingListRows& rows_;
    GXImportWindow& window_;
    // While files are opened in a batch: the mapping to activate at its end.
    bool batch_ = false;
    std::shared_ptr<GXMapping> activateAfterBatch_;
};

}  // namespace garvish
