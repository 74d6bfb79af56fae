/*
 * Checks switching the login launch on and off against a real folder of desktop entries inside a
 * temporary directory. A test typically lays a file in the folder, builds an Autostart from that
 * folder and an executable path, switches it, and then compares the object's answers with what is
 * left on disk. The temporary directory outlives the single test, so the folder is wiped before
 * each one. Whether an entry is ours depends on the path in its Exec line, so the tests vary that
 * path as well as the file.
 */
#include "qt/autostart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace garvish {

namespace fs = std::filesystem;

namespace {
// A missing folder gives the same empty map as an empty one. Links are followed, so the text is
// that of the target. Call it only where the entries can be read to their end: opening a FIFO
// would block, and a link to /dev/zero would never finish.
std::map<std::string, std::string> folderContents(const fs::path& folder) {
    std::map<std::string, std::string> out;
    if (!fs::exists(folder)) return out;
    for (const auto& e : fs::directory_iterator(folder)) {
        std::ifstream in(e.path());
        std::stringstream s;
        s << in.rdbuf();
        out[e.path().filename().string()] = s.str();
    }
    return out;
}

void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}
}  // namespace

class AutostartTest : public QObject {
    Q_OBJECT
private:
    // Lives as long as the test object. The dotfiles folder of the link tests lies beside folder()
    // in it and is not touched by init().
    QTemporaryDir dir_;
    fs::path folder() const { return fs::path(dir_.path().toStdString()) / "autostart"; }
    // A path with a space, a quote and a dollar sign: all must survive the Exec quoting.
    fs::path exe() const { return "/opt/My Apps/gar\"vi$h/bin/garvish"; }

private slots:
    // QtTest runs this before each test function and each data row. remove_all accepts a missing
    // path, and removes links without following them.
    void init() { fs::remove_all(folder()); }

    void toggledTwiceLeavesTheFolderAsItWas() {
        writeFile(folder() / "other.desktop", "[Desktop Entry]\nExec=other\n");
        const auto before = folderContents(folder());
        Autostart a(folder(), exe());
        QVERIFY(!a.isLaunchAtStartup());
        QVERIFY(a.toggleLaunchAtStartup());
        QVERIFY(a.isLaunchAtStartup());
        // Without this check a toggle that wrote nothing would pass the comparison at the end.
        QVERIFY(folderContents(folder()) != before);
        QVERIFY(a.toggleLaunchAtStartup());
        QVERIFY(!a.isLaunchAtStartup());
        QCOMPARE(folderContents(folder()), before);
    }

    void entryStartsThisExecutableAsALoginLaunch() {
        Autostart a(folder(), exe());
        QVERIFY(a.setLaunchAtStartup(true));
        QCOMPARE(a.entryPath(), folder() / "garvish.desktop");
        const auto text = folderContents(folder())["garvish.desktop"];
        // Two escapings are stacked. Quoting the argument turns gar"vi$h into gar\"vi\$h, and
        // escaping the value as a string then doubles the backslashes to gar\\"vi\\$h, which is
        // what this literal spells.
        QVERIFY2(text.find("Exec=\"/opt/My Apps/gar\\\\\"vi\\\\$h/bin/garvish\" --autostart\n") !=
                     std::string::npos,
                 text.c_str());
        // Read back through the same parser another program would use.
        QVERIFY(Autostart(folder(), exe()).isLaunchAtStartup());
    }

    void anEntryForAnotherPathIsNotOurs() {
        writeFile(folder() / "garvish.desktop",
                  "[Desktop Entry]\nExec=/usr/bin/garvish --autostart\n");
        const auto theirs = folderContents(folder())["garvish.desktop"];
        Autostart a(folder(), exe());
        QVERIFY(!a.isLaunchAtStartup());
        QVERIFY(a.setLaunchAtStartup(true));
        QVERIFY(a.isLaunchAtStartup());
        QVERIFY(a.entryPath() != folder() / "garvish.desktop");
        QVERIFY(a.setLaunchAtStartup(false));
        QVERIFY(!a.isLaunchAtStartup());
        // The other copy's entry is untouched all along.
        QCOMPARE(folderContents(folder())["garvish.desktop"], theirs);
        QCOMPARE(folderContents(folder()).size(), size_t(1));
        // The same file counts as on for an Autostart whose executable path it names, so the
        // answer hangs on the Exec path and not on the file name.
        QVERIFY(Autostart(folder(), "/usr/bin/garvish").isLaunchAtStartup());
    }

    void switchedOffEntriesAreOff_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("on");
        // The rows append keys to this text, so they land in the [Desktop Entry] group.
        const QString exec = "[Desktop Entry]\nExec=/usr/bin/garvish --autostart\n";
        QTest::newRow("plain") << exec << true;
        QTest::newRow("Hidden") << exec + "Hidden=true\n" << false;
        QTest::newRow("Hidden false") << exec + "Hidden=false\n" << true;
        QTest::newRow("GNOME off") << exec + "X-GNOME-Autostart-enabled=false\n" << false;
        QTest::newRow("other group") << "[Other]\nExec=/usr/bin/garvish\n" << false;
        QTest::newRow("quoted") << "[Desktop Entry]\nExec=\"/usr/bin/garvish\" --autostart\n"
                                << true;
        QTest::newRow("unclosed quote") << "[Desktop Entry]\nExec=\"/usr/bin/garvish\n" << false;
        // The path is a prefix of garvish2, so a match on the start of the command alone would
        // answer true.
        QTest::newRow("prefix path") << "[Desktop Entry]\nExec=/usr/bin/garvish2\n" << false;
    }
    void switchedOffEntriesAreOff() {
        QFETCH(QString, text);
        QFETCH(bool, on);
        writeFile(folder() / "garvish.desktop", text.toStdString());
        QCOMPARE(Autostart(folder(), "/usr/bin/garvish").isLaunchAtStartup(), on);
    }

    void aSwitchedOffEntryOfOursIsReplacedWhenSwitchedOn() {
        writeFile(folder() / "garvish.desktop",
                  "[Desktop Entry]\nExec=/usr/bin/garvish\nHidden=true\n");
        Autostart a(folder(), "/usr/bin/garvish");
        QVERIFY(!a.isLaunchAtStartup());
        QVERIFY(a.setLaunchAtStartup(true));
        QVERIFY(a.isLaunchAtStartup());
        // Still one file: the entry names our path, so it is rewritten in place although Hidden
        // had switched it off. A foreign entry would have led to a second file.
        QCOMPARE(folderContents(folder()).size(), size_t(1));
    }

    // What sits at garvish.desktop is not an entry unless it is a regular file of a sane size:
    // nothing blocks, nothing grows without bound, and ours goes under a name of its own.
    void whatIsNoEntryFileIsNotRead_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to /dev/zero") << "zero";
        QTest::newRow("folder") << "folder";
        QTest::newRow("over the size limit") << "large";
    }
    void whatIsNoEntryFileIsNotRead() {
        QFETCH(QString, kind);
        fs::create_directories(folder());
        const fs::path plain = folder() / "garvish.desktop";
        if (kind == "fifo") QCOMPARE(::mkfifo(plain.c_str(), 0600), 0);
        if (kind == "zero") fs::create_symlink("/dev/zero", plain);
        if (kind == "folder") fs::create_directory(plain);
        // The heading and the Exec line come on top of kMaxEntryBytes filler characters, so the
        // file is over the limit by their length.
        if (kind == "large")
            writeFile(plain, "[Desktop Entry]\nExec=" + exe().string() + "\n" +
                                 std::string(Autostart::kMaxEntryBytes, '#'));
        QElapsedTimer t;
        t.start();
        Autostart a(folder(), exe());
        QVERIFY(!a.isLaunchAtStartup());
        QVERIFY(a.setLaunchAtStartup(true));
        QVERIFY(a.isLaunchAtStartup());
        QVERIFY(a.entryPath() != plain);
        QVERIFY(t.elapsed() < 2000);
        // Left as it was.
        std::error_code ec;
        // symlink_status looks at the link itself; status would follow it to the device and never
        // answer symlink.
        QCOMPARE(fs::symlink_status(plain, ec).type(),
                 kind == "fifo"     ? fs::file_type::fifo
                 : kind == "zero"   ? fs::file_type::symlink
                 : kind == "folder" ? fs::file_type::directory
                                    : fs::file_type::regular);
    }

    // An entry of ours kept in a dotfiles folder and linked into place stays a link: switching
    // it on writes where the link points.
    void anEntryBehindALinkIsWrittenThroughIt_data() {
        QTest::addColumn<QString>("link");
        QTest::newRow("absolute") << "absolute";
        QTest::newRow("relative") << "relative";
        QTest::newRow("two links") << "chain";
    }
    void anEntryBehindALinkIsWrittenThroughIt() {
        QFETCH(QString, link);
        const fs::path dotfiles = fs::path(dir_.path().toStdString()) / "dotfiles";
        // init() does not clear this folder, and create_symlink throws when the name already
        // exists.
        fs::remove_all(dotfiles);
        const fs::path kept = dotfiles / "garvish.desktop";
        writeFile(kept, "[Desktop Entry]\nExec=/usr/bin/garvish\nHidden=true\n");
        fs::create_directories(folder());
        const fs::path plain = folder() / "garvish.desktop";
        if (link == "absolute") fs::create_symlink(kept, plain);
        // A relative target is resolved from the folder holding the link, here autostart, not from
        // the working directory.
        if (link == "relative") fs::create_symlink("../dotfiles/garvish.desktop", plain);
        if (link == "chain") {
            fs::create_symlink(kept, dotfiles / "middle.desktop");
            fs::create_symlink(dotfiles / "middle.desktop", plain);
        }
        Autostart a(folder(), "/usr/bin/garvish");
        QVERIFY(!a.isLaunchAtStartup());
        QVERIFY(a.setLaunchAtStartup(true));
        QVERIFY(a.isLaunchAtStartup());
        QVERIFY(fs::is_symlink(plain));
        const auto text = folderContents(dotfiles)["garvish.desktop"];
        QVERIFY2(text.find("X-GNOME-Autostart-enabled=true") != std::string::npos, text.c_str());
        QCOMPARE(folderContents(folder()).size(), size_t(1));
    }

    void anUnwritableFolderAnswersFalse() {
        // A regular file in the folder's place makes creating the folder fail for root too, which
        // permission bits would not.
        writeFile(folder(), "a file where the folder should be");
        Autostart a(folder(), exe());
        QVERIFY(!a.setLaunchAtStartup(true));
        QVERIFY(!a.isLaunchAtStartup());
        fs::remove(folder());
    }
};

}  // namespace garvish

QTEST_GUILESS_MAIN(garvish::AutostartTest)
#include "autostart_test.moc"
