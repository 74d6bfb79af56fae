/*
 * Manages the short-lived mapping files that a drag out of the list hands to a file manager. A
 * folder is picked and checked first, a mapping is then written into it under a free name, and the
 * two removal functions clear it later by age or entirely. Failures to find a folder or write a
 * file come back as errors, while those of the clean-up are passed over.
 */
#include "ui_mappings/drag_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include "foundation/localized_strings.h"
#include "foundation/private_folder.h"
#include "ui_logic/file_names.h"

namespace garvish {

Result<std::filesystem::path> privateDragFolder(const std::filesystem::path& runtimeFolder) {
    // Someone else's folder, or one others may enter, could hand our files to them.
    return privateFolder(runtimeFolder / "garvish-drag");
}

Result<std::filesystem::path> defaultDragFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An unset, empty or relative value falls through to the temporary folder.
    if (runtime && runtime[0] == '/') return privateDragFolder(runtime);
    std::error_code ec;
    const auto temp = std::filesystem::temp_directory_path(ec);
    if (ec) return posixError(ec.value(), "no folder for dragged files");
    // The temporary folder is shared, so the user's own folder is checked before the drag folder
    // inside it: for user id 1000 under /tmp that is /tmp/garvish-1000/garvish-drag.
    const auto userFolder = privateFolder(temp / ("garvish-" + std::to_string(::geteuid())));
    if (!userFolder) return userFolder.error();
    return privateDragFolder(*userFolder);
}

Result<std::filesystem::path> writeMappingForDrag(const GXMapping& mapping,
                                                  const std::filesystem::path& folder) {
    const std::string name = stringByFixingPathComponent(mapping.name()) + ".garvish";
    const auto target = generateUniqueURLWithBase(folder / name);
    if (!target)
        return posixError(EEXIST, "no free file name for " + name + " in " + folder.string());
    if (Result<void> written = mapping.writeToURL(*target); !written) return written.error();
    return *target;
}

namespace {
// Removes the mapping files in `folder` that `old` picks by their time of writing.
template <typename Old>
void removeDragFilesIf(const std::filesystem::path& folder, Old old) {
    // With the error code a folder that cannot be opened gives an empty loop, so a missing folder
    // needs no check by the caller.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::error_code fileError;
        if (!entry.is_regular_file(fileError) || entry.path().extension() != ".garvish") continue;
        const auto written = entry.last_write_time(fileError);
        // A file whose time cannot be read stays, whatever `old` would say.
        if (!fileError && old(written)) std::filesystem::remove(entry.path(), fileError);
    }
}
}  // namespace

void removeOldDragFiles(const std::filesystem::path& folder, std::chrono::seconds age) {
    const auto now = std::filesystem::file_time_type::clock::now();
    // The bound is strict: with an age of 600 s, a file written exactly 600 s ago stays.
    removeDragFilesIf(folder, [&](auto written) { return now - written > age; });
}

void removeAllDragFiles(const std::filesystem::path& folder) {
    removeDragFilesIf(folder, [](auto) { return true; });
}

}  // namespace garvish
