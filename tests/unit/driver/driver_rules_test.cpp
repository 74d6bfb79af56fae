/*
 * Checks how the udev rules files and their helper are judged, and what happens after a failed
 * judgement. The first tests feed made-up file statuses to the rules check and compare the
 * problems it lists. That result then goes to the permissions tests, where a scripted alert answer
 * decides between quitting and running an installer through a fake administrator runner. The last
 * test runs the real pkexec runner against a small shell script, so no test needs root or touches
 * the system's own files.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "driver/driver_permissions.h"
#include "driver/driver_rules_check.h"
#include "platform/linux/system/pkexec_runner.h"
#include "recording_panel.h"
#include "temp_dir.h"

namespace garvish::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A file system of a few entries: what lstat and stat answer per path.
struct FakeFiles {
    struct Entry {
        // What lstat reports: the link itself for a symbolic link, otherwise the file.
        FileStatus link;
        std::optional<FileStatus> target;  // for symbolic links: what they point to
    };
    std::map<fs::path, Entry> entries;

    // Assigning replaces any earlier entry for the path, which is how a table row turns one good
    // file into a bad one.
    void file(const fs::path& p, uid_t owner, gid_t group, mode_t mode) {
        entries[p] = {{owner, group, S_IFREG | mode}, std::nullopt};
    }
    void symlink(const fs::path& p, uid_t owner, std::optional<FileStatus> target) {
        // The mode is 0777 because Linux reports that for symbolic links. A link owned by root
        // must still pass, so these bits must not be read as "writable by others" on the link
        // itself.
        entries[p] = {{owner, 0, S_IFLNK | 0777}, target};
    }
    // The first function answers as lstat and the second as stat; an unknown path gives no status
    // from either. Both hold a pointer to this object, so it must outlive the source and stay in
    // place.
    FileStatusSource source() const {
        return {[this](const fs::path& p) -> std::optional<FileStatus> {
                    auto it = entries.find(p);
                    if (it == entries.end()) return std::nullopt;
                    return it->second.link;
                },
                [this](const fs::path& p) -> std::optional<FileStatus> {
                    auto it = entries.find(p);
                    if (it == entries.end()) return std::nullopt;
                    // Following a link gives its target's status. A dangling link has none, so
                    // lstat finds the entry while stat finds nothing, and that difference is how
                    // the check can tell "points to nothing" from "not installed".
                    if (S_ISLNK(it->second.link.mode)) return it->second.target;
                    return it->second.link;
                }};
    }
    // Everything installed as it should be, in /etc and /usr/lib/udev.
    static FakeFiles allGood() {
        FakeFiles f;
        f.file("/etc/udev/rules.d/70-garvish.rules", 0, 0, 0644);
        f.file("/etc/udev/rules.d/71-garvish-hidraw.rules", 0, 0, 0644);
        f.file("/usr/lib/udev/garvish-hid-classify", 0, 0, 0755);
        return f;
    }
};

struct RulesCase {
    const char* name;
    std::function<void(FakeFiles&)> change;
    const char* problem;  // a fragment of the one problem, or none when all is well
};

TEST(DriverRulesCheck, TableOfInstallations) {
    // Apart from the first, each row changes the good installation and names the outcome. The
    // modes differ from the good ones by a write bit: 0664 is 0644 plus 0020 for the group, and
    // 0646 is 0644 plus 0002 for others. Either one alone must be reported.
    const RulesCase cases[] = {
        {"all good", [](FakeFiles&) {}, nullptr},
        {"missing", [](FakeFiles& f) { f.entries.erase("/etc/udev/rules.d/70-garvish.rules"); },
         "70-garvish.rules is not installed in /etc/udev/rules.d"},
        {"group not root",
         [](FakeFiles& f) { f.file("/etc/udev/rules.d/70-garvish.rules", 0, 4, 0644); },
         "does not belong to group root"},
        {"owner not root",
         [](FakeFiles& f) { f.file("/etc/udev/rules.d/70-garvish.rules", 1000, 0, 0644); },
         "is not owned by root"},
        {"mode 0664",
         [](FakeFiles& f) { f.file("/etc/udev/rules.d/71-garvish-hidraw.rules", 0, 0, 0664); },
         "can be changed by users other than root"},
        {"mode 0646",
         [](FakeFiles& f) { f.file("/etc/udev/rules.d/71-garvish-hidraw.rules", 0, 0, 0646); },
         "can be changed by users other than root"},
        {"root's symlink to a file owned by someone else",
         [](FakeFiles& f) {
             // The link belongs to root but its target does not. Both are judged, and the message
             // says which of the two is at fault.
             f.symlink("/etc/udev/rules.d/70-garvish.rules", 0,
                       FileStatus{1000, 1000, S_IFREG | 0644});
         },
         "the file /etc/udev/rules.d/70-garvish.rules points to is not owned by root"},
        {"symlink owned by someone else",
         [](FakeFiles& f) {
             // The reverse of the case above: the target is fine, but the link belongs to another
             // user and is reported as the link.
             f.symlink("/etc/udev/rules.d/70-garvish.rules", 1000,
                       FileStatus{0, 0, S_IFREG | 0644});
         },
         "(a symbolic link) is not owned by root"},
        {"root's symlink to root's file",
         [](FakeFiles& f) {
             f.symlink("/etc/udev/rules.d/70-garvish.rules", 0, FileStatus{0, 0, S_IFREG | 0644});
         },
         nullptr},
        {"dangling symlink",
         [](FakeFiles& f) { f.symlink("/etc/udev/rules.d/70-garvish.rules", 0, std::nullopt); },
         "points to nothing"},
        {"a folder in the file's place",
         [](FakeFiles& f) {
             // The empty target is not used, since it is read for symbolic links alone.
             f.entries["/etc/udev/rules.d/70-garvish.rules"] = {{0, 0, S_IFDIR | 0755}, {}};
         },
         "is not a regular file"},
        {"in the package folder",
         [](FakeFiles& f) {
             // With nothing in /etc, a good copy in the package folder is enough and no problem is
             // listed.
             f.entries.erase("/etc/udev/rules.d/70-garvish.rules");
             f.file("/usr/lib/udev/rules.d/70-garvish.rules", 0, 0, 0644);
         },
         nullptr},
        {"in /lib",
         [](FakeFiles& f) {
             f.entries.erase("/etc/udev/rules.d/70-garvish.rules");
             f.file("/lib/udev/rules.d/70-garvish.rules", 0, 0, 0644);
         },
         nullptr},
        {"/etc hides a good package file",
         [](FakeFiles& f) {
             // udev lets a file in /etc replace one of the same name under /usr/lib, so the /etc
             // copy is the one in force. Its mode 0666 must be reported even though the package
             // copy is good.
             f.file("/etc/udev/rules.d/70-garvish.rules", 0, 0, 0666);
             f.file("/usr/lib/udev/rules.d/70-garvish.rules", 0, 0, 0644);
         },
         "/etc/udev/rules.d/70-garvish.rules can be changed"},
        {"classifier missing",
         [](FakeFiles& f) { f.entries.erase("/usr/lib/udev/garvish-hid-classify"); },
         "garvish-hid-classify is not installed in /usr/lib/udev"},
        {"classifier writable by its group",
         [](FakeFiles& f) { f.file("/usr/lib/udev/garvish-hid-classify", 0, 0, 0775); },
         "/usr/lib/udev/garvish-hid-classify can be changed"},
    };
    for (const RulesCase& c : cases) {
        // Every row starts from a fresh good installation, so no change carries over to the next.
        FakeFiles files = FakeFiles::allGood();
        c.change(files);
        const auto result = checkDriverRules(DriverRulesLayout::installed(), files.source());
        if (!c.problem) {
            EXPECT_THAT(result.problems, IsEmpty()) << c.name;
            EXPECT_TRUE(result.ok()) << c.name;
        } else {
            EXPECT_FALSE(result.ok()) << c.name;
            // ElementsAre with a single matcher demands exactly one problem, so a single defect
            // that is reported twice fails too.
            EXPECT_THAT(result.problems, ElementsAre(HasSubstr(c.problem))) << c.name;
        }
    }
}

// Compares the layout's list with the rules files in the source tree, in both directions: a new
// rules file without a layout entry fails, and so does an entry whose file is gone. Sets are used
// because folder order is unspecified.
TEST(DriverRulesCheck, ChecksEveryRulesFileThatIsShipped) {
    std::set<std::string> shipped;
    for (const auto& e :
         fs::directory_iterator(fs::path(GARVISH_FIXTURES_DIR) / "../../resources/udev"))
        if (e.path().extension() == ".rules") shipped.insert(e.path().filename().string());
    const auto layout = DriverRulesLayout::installed();
    EXPECT_EQ(std::set<std::string>(layout.rulesFiles.begin(), layout.rulesFiles.end()), shipped);
}

// The administrator runner as a test sees it: what it was asked, and a scripted answer.
struct FakeRunner final : AdministratorRunner {
    bool succeed = true;
    std::string error;
    std::vector<std::vector<std::string>> calls;
    bool runProcessAsAdministrator(const std::string& program,
                                   const std::vector<std::string>& arguments, std::string* output,
                                   std::string* errorDescription) override {
        // The program and its arguments are kept as one list with the program first, so a test can
        // compare the whole call at once. Both output pointers are written without a check and
        // must not be null.
        std::vector<std::string> call{program};
        call.insert(call.end(), arguments.begin(), arguments.end());
        calls.push_back(call);
        *output = succeed ? "installed\n" : "";
        *errorDescription = error;
        return succeed;
    }
};

TEST(DriverPermissions, APassedCheckAsksNothing) {
    ScriptedAlerts alerts;
    FakeRunner runner;
    DriverPermissions permissions(alerts, runner, "/usr/libexec/garvish/garvish-install-rules");
    // An empty result lists no problems and so counts as passed.
    EXPECT_EQ(permissions.checkOwnership({}), DriverPermissions::Outcome::Passed);
    EXPECT_THAT(alerts.shown, IsEmpty());
    EXPECT_THAT(runner.calls, IsEmpty());
}

TEST(DriverPermissions, FailedCheckShowsTheAlertAndQuitsOrRepairs) {
    const RulesCheckResult failed{{"70-garvish.rules is not installed in /etc/udev/rules.d"}};
    // The space in the path shows that it reaches the runner as one word and appears whole in the
    // alert.
    const std::string installer = "/opt/gar vish/libexec/garvish-install-rules";
    struct Case {
        const char* name;
        int answer;
        bool succeed;
        std::string error;
        DriverPermissions::Outcome outcome;
        const char* secondAlertText;
    };
    // The answer is a button index: 0 is "Quit" and 1 is "Repair...". A dismissed alert gives -1
    // and is treated as "Quit", so the installer runs for an explicit 1 and for nothing else.
    const Case cases[] = {
        {"quit", 0, true, "", DriverPermissions::Outcome::Quit, nullptr},
        {"dismissed", -1, true, "", DriverPermissions::Outcome::Quit, nullptr},
        {"repaired", 1, true, "", DriverPermissions::Outcome::Repaired, nullptr},
        {"authentication dismissed", 1, false, kAdministratorPasswordRequired,
         DriverPermissions::Outcome::RepairFailed, kAdministratorPasswordRequired},
        {"installer failed", 1, false, "cp: cannot create regular file",
         DriverPermissions::Outcome::RepairFailed, "cp: cannot create regular file"},
    };
    for (const Case& c : cases) {
        ScriptedAlerts alerts;
        alerts.answer = c.answer;
        FakeRunner runner;
        runner.succeed = c.succeed;
        runner.error = c.error;
        DriverPermissions permissions(alerts, runner, installer);
        EXPECT_EQ(permissions.checkOwnership(failed), c.outcome) << c.name;
        ASSERT_GE(alerts.shown.size(), 1u) << c.name;
        const Alert& first = alerts.shown[0];
        EXPECT_EQ(first.message, "Error");
        EXPECT_THAT(first.informativeText,
                    ::testing::StartsWith("You need an Administrator password for this app to "
                                          "function correctly.\n\n"));
        EXPECT_THAT(first.informativeText, HasSubstr(installer));
        EXPECT_THAT(first.buttons, ElementsAre("Quit", "Repair..."));
        if (c.answer == 1) {
            // The installer by its path, with no argument a user could bend.
            EXPECT_THAT(runner.calls, ElementsAre(ElementsAre(installer))) << c.name;
        } else {
            EXPECT_THAT(runner.calls, IsEmpty()) << c.name;
        }
        // A second alert appears when the repair fails, and its text is the runner's error
        // unchanged. A successful repair and both ways of quitting stop at the first alert.
        if (c.secondAlertText) {
            ASSERT_EQ(alerts.shown.size(), 2u) << c.name;
            EXPECT_EQ(alerts.shown[1].informativeText, c.secondAlertText);
        } else {
            EXPECT_EQ(alerts.shown.size(), 1u) << c.name;
        }
    }
}

TEST(DriverPermissions, AProgramRunFromItsBuildRepairsWithTheBuildsInstaller) {
    const std::string build = "/home/u/garvish/build/app/garvish";
    const std::string buildInstaller = "/home/u/garvish/build/tools/garvish-install-rules-build";
    const std::string installed = "/usr/libexec/garvish/garvish-install-rules";
    const struct {
        const char* name;
        std::string running;
        std::string expected;
    } cases[] = {
        {"from the build", build, buildInstaller},
        {"installed", "/usr/bin/garvish", installed},
        {"a copy elsewhere", "/opt/garvish/bin/garvish", installed},
        {"unknown", "", installed},
    };
    for (const auto& c : cases) {
        // The build's installer is chosen when the running path equals the build's path. Any other
        // path in the table, including a copy elsewhere and an empty one for "unknown", gets the
        // installed one.
        const std::string chosen =
            DriverPermissions::installerFor(c.running, build, buildInstaller, installed);
        EXPECT_EQ(chosen, c.expected) << c.name;
        // The alert names the command a user can run by hand.
        EXPECT_NE(DriverPermissions::failedCheckAlert(chosen).informativeText.find("sudo " +
                                                                                   c.expected),
                  std::string::npos)
            << c.name;
    }
    // A build without its own installer falls back to the installed one.
    EXPECT_EQ(DriverPermissions::installerFor(build, build, "", installed), installed);
}

TEST(DriverPermissions, HeadlessLineNamesTheProblemsAndTheFix) {
    // The outer braces make the check result and the inner ones its list of two problems.
    const std::string line = DriverPermissions::headlessLogLine(
        {{"a is not owned by root", "b is not installed in /etc/udev/rules.d"}},
        "/usr/libexec/garvish/garvish-install-rules");
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // The fragment spans the join, so it checks the "; " between the two problems as well as their
    // order.
    EXPECT_THAT(line, HasSubstr("a is not owned by root; b is not installed"));
    EXPECT_THAT(line, HasSubstr("sudo /usr/libexec/garvish/garvish-install-rules"));
}

// pkexec itself replaced by a script that answers as pkexec would.
TEST(PkexecRunner, PassesTheArgumentVectorAndMapsTheExitStatus) {
    TempDir dir;
    const fs::path fake = dir.path() / "pkexec";
    {
        std::ofstream s(fake);
        // The script sees the program path as $1 and its first argument as $2, so that argument
        // selects the behaviour. Status 126 is what pkexec gives when the user dismisses the
        // password dialog. With any other argument it prints each word in brackets, which makes
        // word boundaries visible.
        s << "#!/bin/sh\n"
             "case \"$2\" in\n"
             "  dismiss) exit 126 ;;\n"
             "  fail) echo 'installer: cannot write /etc/udev/rules.d' >&2; exit 1 ;;\n"
             "esac\n"
             "for a in \"$@\"; do printf '[%s]' \"$a\"; done\n";
    }
    fs::permissions(fake, fs::perms::owner_all);
    PkexecRunner runner(fake.string());
    std::string out, error;
    EXPECT_TRUE(
        runner.runProcessAsAdministrator("/opt/a b/install", {"ok", "$(id)", "x;y"}, &out, &error));
    // The space, "$(id)" and ";" come back inside their own brackets, so no shell split or ran the
    // words on the way.
    EXPECT_EQ(out, "[/opt/a b/install][ok][$(id)][x;y]");

    EXPECT_FALSE(runner.runProcessAsAdministrator("/bin/installer", {"dismiss"}, &out, &error));
    // The script printed nothing before its status 126, so this text comes from the runner itself.
    EXPECT_EQ(error, "The administrator password is required to do this.");

    EXPECT_FALSE(runner.runProcessAsAdministrator("/bin/installer", {"fail"}, &out, &error));
    // For an ordinary failure the error is what the program wrote to stderr, without the newline
    // that echo added.
    EXPECT_EQ(error, "installer: cannot write /etc/udev/rules.d");

    // If pkexec itself cannot be started, the call must fail with an error that names the missing
    // program.
    PkexecRunner missing((dir.path() / "no-pkexec").string());
    EXPECT_FALSE(missing.runProcessAsAdministrator("/bin/installer", {}, &out, &error));
    EXPECT_THAT(error, HasSubstr("no-pkexec"));
}

}  // namespace
}  // namespace garvish::test
