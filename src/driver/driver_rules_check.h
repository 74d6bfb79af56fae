#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace garvish {

// The driver's rights come from udev rules (the controller, /dev/uinput, the
// game controllers' hidraw nodes) and from the classifier program they run. udev runs both
// as root, so each must be installed where udev reads it and be root's alone: a rules file
// or program that another user can change is a way to root.

// What the check needs to know of a path; none when it does not exist.
struct FileStatus {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;  // with the file type bits, as stat(2) answers
};
struct FileStatusSource {
    // lstat(2): the path itself, a symbolic link not followed.
    std::function<std::optional<FileStatus>(const std::filesystem::path&)> linkStatus;
    // stat(2): what the path finally names.
    std::function<std::optional<FileStatus>(const std::filesystem::path&)> status;
};
// The real file system.
FileStatusSource systemFileStatus();

struct RulesCheckResult {
    // One sentence per problem found; empty when all is well.
    std::vector<std::string> problems;
    bool ok() const { return problems.empty(); }
};

struct DriverRulesLayout {
    // The rules files garvish ships (resources/udev).
    std::vector<std::string> rulesFiles;
    // Where udev reads rules, in its order of precedence: a file in an earlier folder
    // hides one of the same name in a later one.
    std::vector<std::filesystem::path> rulesFolders;
    std::string classifier;
    // Where udev finds programs named without a path.
    std::vector<std::filesystem::path> programFolders;

    static DriverRulesLayout installed();
};

// Checks that every rules file and the classifier are in place, owned by user and group
// root (through any symbolic link, which must be root's too), and writable by no one else.
RulesCheckResult checkDriverRules(const DriverRulesLayout& layout, const FileStatusSource& files);

}  // namespace garvish
