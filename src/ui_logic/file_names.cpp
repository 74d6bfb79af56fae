/*
 * Makes usable file names from free text, finds an unused path beside a wanted one, and recognises
 * mapping files. The functions share no state; only the path search looks at the disk.
 */
#include "ui_logic/file_names.h"

#include <system_error>

#include "foundation/format.h"

namespace garvish {
namespace {

constexpr std::string_view kSeparators = "\"\\/:*?<>|";
constexpr std::string_view kWhiteSpace = " \t\n\r\v\f";
constexpr int kMostCandidates = 9999;

// Only a definite "not found" counts as free; a status that cannot be read counts as taken.
bool nameIsTaken(const std::filesystem::path& path) {
    std::error_code ec;
    // A dangling symbolic link still takes the name.
    return std::filesystem::symlink_status(path, ec).type() !=
           std::filesystem::file_type::not_found;
}

}  // namespace

std::string stringByFixingPathComponent(std::string_view name) {
    std::string joined;
    joined.reserve(name.size());
    // Replacing comes before trimming: " -a/b " becomes " -a_b ", then "-a_b", and finally
    // "_-a_b".
    for (char c : name) joined.push_back(kSeparators.find(c) == std::string_view::npos ? c : '_');
    const auto first = joined.find_first_not_of(kWhiteSpace);
    if (first == std::string::npos) return "_";
    const auto last = joined.find_last_not_of(kWhiteSpace);
    std::string trimmed = joined.substr(first, last - first + 1);
    if (trimmed.front() == '-' || trimmed.front() == '.') return "_" + trimmed;
    return trimmed;
}

std::optional<std::filesystem::path> generateUniqueURLWithBase(const std::filesystem::path& base) {
    if (!nameIsTaken(base)) return base;
    const std::filesystem::path folder = base.parent_path();
    // Only the last extension is split off, so "a.tar.gz" is followed by "a.tar (1).gz".
    const std::string stem = base.stem().string();
    const std::string extension = base.extension().string();
    for (int n = 1; n <= kMostCandidates; ++n) {
        std::filesystem::path candidate =
            folder / formatString("%s (%d)%s", stem.c_str(), n, extension.c_str());
        if (!nameIsTaken(candidate)) return candidate;
    }
    return std::nullopt;
}

bool hasMappingFileExtension(const std::filesystem::path& path) {
    // A file named just ".garvish" has no extension by the library's rules and answers false.
    return path.extension() == ".garvish";
}

}  // namespace garvish
