#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace garvish {

// A name that can stand as one file name: split at each of the nine characters
// " \ / : * ? < > | and joined with "_", white space and line breaks trimmed at both ends;
// an empty result becomes "_", and a result that begins with "-" or "." gets "_" in front.
std::string stringByFixingPathComponent(std::string_view name);

// The first free path for `base`: `base` itself when nothing exists there, else
// "Stem (1).ext", "Stem (2).ext" and so on up to 9999 in the same folder. Nothing when every
// candidate is taken: an answer never names a path that exists.
std::optional<std::filesystem::path> generateUniqueURLWithBase(const std::filesystem::path& base);

// Whether `path` has exactly the extension "garvish" (case matters: "x.GARVISH" does not).
bool hasMappingFileExtension(const std::filesystem::path& path);

}  // namespace garvish
