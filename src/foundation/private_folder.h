#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/result.h"

namespace garvish {

// A folder of this user's alone, where files meant for this user only may go: made with
// mode 0700 when it is missing; refused when it is a link, not a folder, another user's, or
// open to others, since such a folder may have been planted to catch what we write.
Result<std::filesystem::path> privateFolder(const std::filesystem::path& folder);

// Writes `contents` into a new file of `folder` with mode 0600, named `prefix`, six random
// characters and `suffix`. The name is created exclusively, so nothing that was there (a
// link among them) is followed or overwritten. Answers the file's path.
Result<std::filesystem::path> writeFreshFile(const std::filesystem::path& folder,
                                             std::string_view prefix, std::string_view suffix,
                                             std::string_view contents);

}  // namespace garvish
