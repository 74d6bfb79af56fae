/*
 * Judges whether each rules file and the classifier belong to root alone, from their owner, group
 * and mode and not from their contents. Each name is looked up folder by folder, and the first hit
 * settles it. File status comes in through two functions, so the same check can run on the real
 * file system or on prepared answers.
 */
#include "driver/driver_rules_check.h"

#include <sys/stat.h>

namespace garvish {

namespace fs = std::filesystem;

FileStatusSource systemFileStatus() {
    // Any failed call gives no status, whatever the error was.
    auto convert = [](int rc, const struct stat& st) -> std::optional<FileStatus> {
        if (rc != 0) return std::nullopt;
        return FileStatus{st.st_uid, st.st_gid, st.st_mode};
    };
    return {[convert](const fs::path& p) {
                struct stat st {};
                // st is passed by reference, so it is read only after lstat has filled it,
                // whatever the order of the arguments.
                return convert(::lstat(p.c_str(), &st), st);
            },
            [convert](const fs::path& p) {
                struct stat st {};
                return convert(::stat(p.c_str(), &st), st);
            }};
}

DriverRulesLayout DriverRulesLayout::installed() {
    return {{"70-garvish.rules", "71-garvish-hidraw.rules"},
            {"/etc/udev/rules.d", "/usr/lib/udev/rules.d", "/lib/udev/rules.d"},
            "garvish-hid-classify",
            {"/usr/lib/udev", "/lib/udev"}};
}

namespace {
// Root's alone: owner and group root, no write bit for group or others.
std::optional<std::string> notRootsAlone(const std::string& subject, const FileStatus& s) {
    if (s.owner != 0) return subject + " is not owned by root";
    if (s.group != 0) return subject + " does not belong to group root";
    // Mode 0664 is reported because the group's write bit is set; 0644 passes, as reading is open
    // to others.
    if (s.mode & (S_IWGRP | S_IWOTH)) return subject + " can be changed by users other than root";
    return std::nullopt;
}

void checkOne(const std::string& name, const std::vector<fs::path>& folders,
              const FileStatusSource& files, RulesCheckResult* result) {
    for (const fs::path& folder : folders) {
        const fs::path path = folder / name;
        const auto link = files.linkStatus(path);
        if (!link) continue;
        // The first one found is the one udev uses.
        // A link's own mode means nothing; one another user made is not root's choice.
        if (S_ISLNK(link->mode) && link->owner != 0) {
            result->problems.push_back(path.string() + " (a symbolic link) is not owned by root");
            return;
        }
        // For a link this describes the target, so a dangling link has a link status but none
        // here. That ends the search too: a good copy in a later folder does not make up for it.
        const auto target = files.status(path);
        if (!target) {
            result->problems.push_back(path.string() + " points to nothing");
            return;
        }
        if (!S_ISREG(target->mode)) {
            result->problems.push_back(path.string() + " is not a regular file");
            return;
        }
        const std::string subject =
            S_ISLNK(link->mode) ? "the file " + path.string() + " points to" : path.string();
        if (auto p = notRootsAlone(subject, *target)) result->problems.push_back(*p);
        return;
    }
    // Reached only when no folder holds the name; the message names just the first folder.
    result->problems.push_back(name + " is not installed in " + folders.front().string());
}
}  // namespace

// Each name adds at most one problem and none stops the others, so the installed layout yields
// three at most.
RulesCheckResult checkDriverRules(const DriverRulesLayout& layout, const FileStatusSource& files) {
    RulesCheckResult result;
    for (const std::string& rules : layout.rulesFiles)
        checkOne(rules, layout.rulesFolders, files, &result);
    checkOne(layout.classifier, layout.programFolders, files, &result);
    return result;
}

}  // namespace garvish
