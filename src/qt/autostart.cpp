/*
 * Keeps the choice to start at login in a desktop entry on disk and nowhere else: nothing is
 * cached, so each question reads the file again. entryPath picks the file, readEntry parses it,
 * and both the query and the change compare the program it names with executable_. What execLine
 * writes, readEntry and execProgram must undo exactly, or the program would no longer recognise
 * its own entry.
 */
#include "qt/autostart.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <system_error>

#include "foundation/atomic_file.h"

namespace garvish {

namespace fs = std::filesystem;

namespace {
// Blank input gives an empty string. Cutting \r too lets files with CRLF line ends parse like the
// others.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// A name of our own when garvish.desktop belongs to another copy of the program.
std::string hashedName(const fs::path& executable) {
    // The same path gives the same name on every run, so an entry written under it is found again.
    // The name takes 8 + 16 + 8 characters and a terminator, 33 of the 40 bytes.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : executable.string()) h = (h ^ c) * 1099511628211ull;
    char buf[40];
    std::snprintf(buf, sizeof buf, "garvish-%016llx.desktop", static_cast<unsigned long long>(h));
    return buf;
}
}  // namespace

Autostart::Autostart(fs::path folder, fs::path executable)
    : folder_(std::move(folder)), executable_(std::move(executable)) {}

fs::path Autostart::defaultFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative value is ignored, as the XDG base directory specification asks; an empty one
    // fails the same test.
    if (config && *config == '/') return fs::path(config) / "autostart";
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : "/") / ".config" / "autostart";
}

// An empty path stands for failure; isLaunchAtStartup then answers false and setLaunchAtStartup an
// error.
fs::path Autostart::runningExecutable() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : p;
}

std::optional<std::string> Autostart::execProgram(const std::string& exec) {
    const std::string s = trim(exec);
    if (s.empty()) return std::nullopt;
    // With no space or tab, find_first_of gives npos and substr takes the whole text.
    if (s[0] != '"') return s.substr(0, s.find_first_of(" \t"));
    // Quoted: backslash escapes ", `, $ and \ inside the quotes.
    std::string out;
    // "/opt/a b/g" --autostart gives /opt/a b/g; what follows the closing quote is not looked at.
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i] == '"') return out;
        // Step over the backslash so that the next character is taken as it is, even a quote,
        // which would otherwise end the word.
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
        out += s[i];
    }
    return std::nullopt;  // no closing quote
}

// Two layers of escaping, the quoting first: /opt/a$b becomes "/opt/a\$b" and then, with the
// backslash doubled, "/opt/a\\$b". Reading takes the layers off in the opposite order.
std::string Autostart::execLine(const fs::path& executable) {
    std::string quoted = "\"";
    for (char c : executable.string()) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    // The desktop entry format itself escapes backslashes in string values once more.
    std::string value;
    for (char c : quoted) {
        if (c == '\\') value += '\\';
        value += c;
    }
    return value + " " + kLoginArgument;
}

// If Exec is repeated the last one counts, but one without a program word voids the entry. Either
// switch-off key is enough, and no later line turns the entry on again.
std::optional<Autostart::Entry> Autostart::readEntry(const fs::path& file) {
    // Not a plain file (a FIFO would block, /dev/zero never ends): not an entry.
    const Result<std::string> text = readWholeFile(file, kMaxEntryBytes);
    if (!text) return std::nullopt;
    std::istringstream in(*text);
    Entry entry;
    bool inMain = false, haveExec = false;
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            inMain = line == "[Desktop Entry]";
            continue;
        }
        if (!inMain) continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        if (key == "Exec") {
            // Undo the string-value escaping, then read the program word.
            std::string unescaped;
            for (std::size_t i = 0; i < value.size(); ++i) {
                // Only a doubled backslash is folded here; a single one passes on to execProgram,
                // which gives it its meaning inside quotes.
                if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == '\\') ++i;
                unescaped += value[i];
            }
            auto program = execProgram(unescaped);
            if (!program) return std::nullopt;
            entry.program = *program;
            haveExec = true;
        } else if (key == "Hidden" && value == "true") {
            entry.enabled = false;
        } else if (key == "X-GNOME-Autostart-enabled" && value == "false") {
            entry.enabled = false;
        }
    }
    if (!haveExec) return std::nullopt;
    return entry;
}

// Paths are compared as written, without resolving links, so an entry that reaches this program
// through a link is not ours.
bool Autostart::isOurs(const fs::path& file) const {
    const auto entry = readEntry(file);
    return entry && fs::path(entry->program) == executable_;
}

fs::path Autostart::entryPath() const {
    const fs::path plain = folder_ / "garvish.desktop";
    std::error_code ec;
    // exists follows links and answers false on an error too, so a dangling link also yields the
    // plain name.
    if (!fs::exists(plain, ec) || isOurs(plain)) return plain;
    return folder_ / hashedName(executable_);
}

bool Autostart::isLaunchAtStartup() const {
    if (executable_.empty()) return false;
    const auto entry = readEntry(entryPath());
    // entryPath may return the hashed name without looking into that file, so the program is
    // checked here as well.
    return entry && entry->enabled && fs::path(entry->program) == executable_;
}

Result<void> Autostart::setLaunchAtStartup(bool on) {
    if (executable_.empty())
        return posixError(ENOENT, "the path of the running program is not known");
    const fs::path file = entryPath();
    std::error_code ec;
    if (!on) {
        // A link of ours goes; what it points at belongs to whoever keeps it.
        if (isOurs(file) && !fs::remove(file, ec) && ec)
            return posixError(ec.value(), "cannot remove " + file.string());
        // Also reached when no entry of ours exists, or when it vanished before the removal:
        // remove then answers false with ec clear.
        return success();
    }
    // An entry that is already on stays untouched, with whatever else it holds. One of ours that
    // is switched off is written anew as a whole.
    if (isLaunchAtStartup()) return success();
    fs::create_directories(folder_, ec);
    if (ec) return posixError(ec.value(), "cannot create the folder " + folder_.string());
    const Result<fs::path> target = resolveSymbolicLinks(file);
    if (!target) return target.error();
    std::ostringstream text;
    text << "[Desktop Entry]\n"
         << "Type=Application\n"
         << "Name=Garvish\n"
         << "Comment=Xbox One controller driver and game pad mapper\n"
         << "Exec=" << execLine(executable_) << "\n"
         << "Icon=garvish\n"
         << "Terminal=false\n"
         << "X-GNOME-Autostart-enabled=true\n";
    return writeFileAtomically(*target, text.str());
}

}  // namespace garvish
