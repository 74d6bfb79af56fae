#pragma once

#include <chrono>
#include <filesystem>

#include "foundation/result.h"
#include "mapping/mapping.h"

namespace garvish {

// The private folder that holds mapping files dragged out of the list until a file manager
// has copied them: "garvish-drag" in `runtimeFolder`. It is made with mode 0700 and used only
// when it is a real folder (not a link) of this user that no one else can enter.
Result<std::filesystem::path> privateDragFolder(const std::filesystem::path& runtimeFolder);
// The same in $XDG_RUNTIME_DIR, or in the temporary folder (named after the user) without one.
Result<std::filesystem::path> defaultDragFolder();

// Writes `mapping` into `folder` for a drag out: its name made safe as a file name, the
// extension "garvish", and the first free name of the unique-name rule, so that no file is
// ever overwritten. Answers the file written.
Result<std::filesystem::path> writeMappingForDrag(const GXMapping& mapping,
                                                  const std::filesystem::path& folder);

// Removes the files of earlier drags older than `age`: a file manager copies a dropped file
// at once, so older ones are left over.
void removeOldDragFiles(const std::filesystem::path& folder, std::chrono::seconds age);
// Removes every file of the drags out, whatever its age: at exit.
void removeAllDragFiles(const std::filesystem::path& folder);

}  // namespace garvish
