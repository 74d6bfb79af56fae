/*
 * Reads a mapping file into a Result and passes it to decide, which merges the mapping, asks the
 * user, adds it or presents the error. Each entry point supplies the road taken and the index for
 * an insertion. Additions to the list are bracketed by row updates so that the view follows them.
 * A conflict is settled later, in a callback that holds a plain pointer to this object, so the
 * object must outlive any open alert.
 */
#include "ui_logic/mapping_import.h"

#include "foundation/localized_strings.h"

namespace garvish {

namespace {

// The mapping read from `path`, or the reason it could not be, led by the file's name: the
// user may have dropped or opened several files, and the parser's reason names none.
Result<std::shared_ptr<GXMapping>> readMappingFile(const std::filesystem::path& path) {
    Result<std::shared_ptr<GXMapping>> read = GXMapping::mappingWithContentsOfURL(path);
    if (read) return read;
    // A copy of the error, so that only its description changes and whatever else it carries
    // reaches the caller.
    Error named = read.error();
    named.localizedDescription =
        localizedFormat("The mapping file \"%@\" cannot be imported:", path.filename().string()) +
        " " + named.localizedDescription;
    return named;
}

}  // namespace

GXMappingImport::GXMappingImport(GXMappingList& list, GXMappingListRows& rows,
                                 GXImportWindow& window)
    : list_(list), rows_(rows), window_(window) {}

bool GXMappingImport::applicationOpenFile(const std::filesystem::path& path) {
    // Done before reading, so that a conflict alert or error sheet meets a window already in
    // front.
    window_.restoreToForeground();
    const auto read = readMappingFile(path);
    // The current size is the position just past the last mapping. This road appends anyway; the
    // index matters only if a conflict ends in inserting a new mapping.
    decide(Road::FileManager, read, static_cast<std::int64_t>(list_.mappings().size()));
    // Reports the reading alone: it is true even while a conflict still waits for the user's
    // answer.
    return read.ok();
}

// A file that fails or conflicts does not stop the ones after it. If A, B and C are all added,
// each replaces the last in activateAfterBatch_, and only C is activated, after endChanges. Merged
// files do not count. The exchange empties the field, so a later batch that adds nothing activates
// nothing.
void GXMappingImport::applicationOpenFiles(const std::vector<std::filesystem::path>& paths) {
    list_.beginChanges();
    batch_ = true;
    for (const std::filesystem::path& path : paths) applicationOpenFile(path);
    batch_ = false;
    list_.endChanges();
    if (auto mapping = std::exchange(activateAfterBatch_, nullptr)) list_.activateMapping(mapping);
}

void GXMappingImport::importFromDialog(const std::filesystem::path& path) {
    decide(Road::ImportDialog, readMappingFile(path),
           static_cast<std::int64_t>(list_.mappings().size()));
}

Result<void> GXMappingImport::importMappingFromURLAtIndex(const std::filesystem::path& path,
                                                          std::int64_t index) {
    const auto read = readMappingFile(path);
    decide(Road::Drop, read, index);
    if (!read) return read.error();
    return success();
}

void GXMappingImport::exportMapping(const GXMapping& mapping, const std::filesystem::path& path) {
    if (const Result<void> written = mapping.writeToURL(path); !written)
        window_.presentErrorSheet(written.error());
}

void GXMappingImport::decide(Road road, const Result<std::shared_ptr<GXMapping>>& read,
                             std::int64_t index) {
    // Null marks a failed read. A successful read must hold a mapping, because the last branch
    // asks for the error whenever this is null.
    const std::shared_ptr<GXMapping> imported = read.valueOr(nullptr);
    const std::shared_ptr<GXMapping> existing =
        imported ? list_.mappingForKey(imported->name()) : nullptr;
    if (existing && existing->hasConflictWith(*imported)) {
        // The road is not passed on, so an answered conflict ends the same way for a dropped file
        // as for an opened one.
        promptForMappingAtIndex(imported, index);
    } else if (existing) {
        // Agrees wherever both bind an input: merged without a question, but as any edit of
        // the list is: saved, announced, its held outputs released.
        list_.mergeMappingIntoMapping(imported, existing);
    } else if (imported) {
        add(road, imported, index);
    } else if (road != Road::Drop) {
        // A drop is left out because importMappingFromURLAtIndex returns its error to the caller,
        // and a sheet would report it twice.
        window_.presentErrorSheet(read.error());
    }
}

void GXMappingImport::add(Road road, const std::shared_ptr<GXMapping>& mapping,
                          std::int64_t index) {
    rows_.beginUpdates();
    if (road == Road::Drop) {
        // A drop knows its row beforehand and announces it before inserting. The other roads
        // append first, so that size - 1 is the new row: with three mappings before, the size
        // becomes 4 and the row is 3.
        rows_.addedMappingAtIndexStartEditing(index, false);
        list_.insertMappingAtIndex(mapping, index);
    } else {
        list_.addMapping(mapping);
        rows_.addedMappingAtIndexStartEditing(
            static_cast<std::int64_t>(list_.mappings().size()) - 1, false);
    }
    rows_.endUpdates();
    if (road != Road::FileManager) return;
    if (batch_)
        activateAfterBatch_ = mapping;
    else
        list_.activateMapping(mapping);
}

// The order of the button labels fixes their meaning: 1000 merges, 1001 cancels and 1002 adds,
// matching the constants in the header. The completion shares ownership of both mappings, so they
// stay alive until the answer even if the list drops one meanwhile.
void GXMappingImport::promptForMappingAtIndex(const std::shared_ptr<GXMapping>& mapping,
                                              std::int64_t index) {
    const std::shared_ptr<GXMapping> existing = list_.mappingForKey(mapping->name());
    const std::string information = localizedFormat("import conflict in %@", mapping->name());
    // The context lives in the completion until the user answers.
    window_.showConflictAlert(
        localizedString("import conflict prompt"), information,
        {localizedString("import and merge"), localizedString("cancel import"),
         localizedString("import new mapping")},
        [this, existing, mapping, index](std::int64_t returnCode) {
            mappingConflictDidResolve(returnCode, existing, mapping, index);
        });
}

void GXMappingImport::mappingConflictDidResolve(std::int64_t returnCode,
                                                const std::shared_ptr<GXMapping>& old,
                                                const std::shared_ptr<GXMapping>& imported,
                                                std::int64_t index) {
    // The imported mapping is merged into the old one, so the old one is activated. Cancel, like
    // any unknown code, matches neither branch and changes nothing.
    if (returnCode == kImportAndMerge) {
        list_.mergeMappingIntoMapping(imported, old);
        list_.activateMapping(old);
    } else if (returnCode == kImportNewMapping) {
        // The index is read as a 32-bit number; a list never gets near that.
        const auto at = static_cast<std::int64_t>(static_cast<std::int32_t>(index));
        rows_.beginUpdates();
        list_.insertMappingAtIndex(imported, at);
        // The row opens for editing because the new mapping arrives under a name that was already
        // taken.
        rows_.addedMappingAtIndexStartEditing(at, true);
        rows_.endUpdates();
        list_.activateMapping(imported);
    }
}

}  // namespace garvish
