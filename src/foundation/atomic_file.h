#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/result.h"

namespace garvish {

// Writes `contents` to `path` so that readers see either the old file or the whole new one:
// a temporary file in the same folder, fsync, rename, fsync of the folder. On failure the
// old file is untouched, the temporary file is removed and the error is answered.
Result<void> writeFileAtomically(const std::filesystem::path& path, std::string_view contents);

// The path that writing to `path` should replace: where its chain of symbolic links ends
// (relative links resolved against their folder), or `path` itself when it is no link. A
// link whose target does not exist yet still resolves to that target. Fails with ELOOP for
// a chain longer than the kernel would follow.
Result<std::filesystem::path> resolveSymbolicLinks(const std::filesystem::path& path);

// Removes what an interrupted writeFileAtomically(path, ...) left behind: the temporary
// files beside `path`. Answers how many were removed.
int removeStaleTemporaryFiles(const std::filesystem::path& path);

// Reads a whole regular file of at most `maxBytes`; an error for a missing, unreadable or
// larger file, and for anything that is not a regular file (a FIFO, a device, a folder),
// which is never waited on: it is opened without blocking and refused.
Result<std::string> readWholeFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace garvish
