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

// Reads a whole file of at most `maxBytes`; an error for a missing, unreadable or larger file.
Result<std::string> readWholeFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace garvish
