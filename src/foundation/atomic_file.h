#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/error.h"

namespace garvish {

// Writes `contents` to `path` so that readers see either the old file or the whole new one:
// a temporary file in the same folder, fsync, rename, fsync of the folder. On failure the
// old file is untouched, the temporary file is removed and the error is answered.
std::optional<Error> writeFileAtomically(const std::filesystem::path& path,
                                         std::string_view contents);

// Reads a whole file of at most `maxBytes`; an error for a missing, unreadable or larger file.
struct FileContents {
    std::string bytes;
    std::optional<Error> error;
};
FileContents readWholeFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace garvish
