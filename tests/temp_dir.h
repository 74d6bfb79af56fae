/*
 * Gives a test its own folder for the lifetime of one object.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace garvish {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "garvish-test-XXXXXX").string();
        // mkdtemp replaces the X's in the string's own buffer, so the pattern then holds the real
        // path.
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // Restores the owner's rights on the folder first, since a test may have taken them away.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace garvish
