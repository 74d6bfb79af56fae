#include "platform/linux/desktop/desktop_entries.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <system_error>

#include "foundation/atomic_file.h"

namespace garvish {

namespace {

constexpr std::size_t kMaxEntryBytes = 256 * 1024;

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string baseName(std::string_view path) {
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The program of an Exec line: its first word, quotes removed, past an "env VAR=x" prefix.
std::string programOfExec(std::string_view exec) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    for (char c : exec) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && std::isspace(static_cast<unsigned char>(c))) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words.push_back(word);
    std::size_t i = 0;
    if (i < words.size() && baseName(words[i]) == "env") {
        ++i;
        while (i < words.size() && (words[i].find('=') != std::string::npos || words[i][0] == '-'))
            ++i;
    }
    return i < words.size() ? baseName(words[i]) : std::string();
}

// Locale variants to try for a localized key, most specific first: de_DE@euro, de_DE, de.
std::vector<std::string> languageVariants(std::string_view language) {
    std::string lang(language);
    const auto dot = lang.find('.');
    std::string modifier;
    if (const auto at = lang.find('@'); at != std::string::npos) modifier = lang.substr(at);
    if (dot != std::string::npos) lang = lang.substr(0, dot);
    if (const auto at = lang.find('@'); at != std::string::npos) lang = lang.substr(0, at);
    std::vector<std::string> variants;
    if (lang.empty() || lang == "C" || lang == "POSIX") return variants;
    if (!modifier.empty()) variants.push_back(lang + modifier);
    variants.push_back(lang);
    if (const auto underscore = lang.find('_'); underscore != std::string::npos)
        variants.push_back(lang.substr(0, underscore));
    return variants;
}

}  // namespace

std::optional<DesktopEntry> parseDesktopEntry(std::string_view text, std::string id,
                                              std::filesystem::path path,
                                              std::string_view language) {
    bool inMainGroup = false;
    std::string type, name, exec, tryExec;
    std::optional<std::string> wmClass;
    bool hidden = false;
    const std::vector<std::string> variants = languageVariants(language);
    std::size_t bestVariant = variants.size();  // index of the variant Name came from
    std::string localizedName;

    while (!text.empty()) {
        const auto newline = text.find('\n');
        std::string_view line = trim(text.substr(0, newline));
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup) continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = trim(line.substr(0, equals));
        const std::string value(trim(line.substr(equals + 1)));
        if (key == "Type")
            type = value;
        else if (key == "Name")
            name = value;
        else if (key == "Exec")
            exec = value;
        else if (key == "TryExec")
            tryExec = value;
        else if (key == "StartupWMClass" && !value.empty())
            wmClass = value;
        else if (key == "Hidden")
            hidden = value == "true";
        else if (key.starts_with("Name[") && key.ends_with("]")) {
            const std::string_view locale = key.substr(5, key.size() - 6);
            for (std::size_t i = 0; i < bestVariant; ++i) {
                if (variants[i] == locale) {
                    bestVariant = i;
                    localizedName = value;
                    break;
                }
            }
        }
    }
    if (type != "Application" || hidden || name.empty()) return std::nullopt;
    DesktopEntry entry;
    entry.id = std::move(id);
    entry.path = std::move(path);
    entry.name = localizedName.empty() ? name : localizedName;
    entry.startupWMClass = std::move(wmClass);
    entry.program = exec.empty() ? baseName(tryExec) : programOfExec(exec);
    return entry;
}

std::string messagesLanguage() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return {};
}

DesktopEntryIndex::DesktopEntryIndex(std::vector<std::filesystem::path> folders,
                                     std::string language)
    : folders_(std::move(folders)), language_(std::move(language)) {}

std::vector<std::filesystem::path> DesktopEntryIndex::standardFolders() {
    std::vector<std::filesystem::path> folders;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome && *dataHome)
        folders.push_back(std::filesystem::path(dataHome) / "applications");
    else if (home && *home)
        folders.push_back(std::filesystem::path(home) / ".local/share/applications");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string_view dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    while (!dirs.empty()) {
        const auto colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        if (!dir.empty()) folders.push_back(std::filesystem::path(dir) / "applications");
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    }
    return folders;
}

void DesktopEntryIndex::refreshIfChanged() {
    std::vector<std::filesystem::file_time_type> stamps;
    for (const auto& folder : folders_) {
        std::error_code ec;
        stamps.push_back(std::filesystem::last_write_time(folder, ec));
    }
    if (loaded_ && stamps == stamps_) return;
    stamps_ = std::move(stamps);
    loaded_ = true;
    entries_.clear();

    std::set<std::string> seen;
    for (const auto& folder : folders_) {
        std::error_code ec;
        // A folder we may not read must not hide the entries after it.
        std::filesystem::recursive_directory_iterator it(
            folder, std::filesystem::directory_options::skip_permission_denied, ec);
        const std::filesystem::recursive_directory_iterator end;
        for (; !ec && it != end; it.increment(ec)) {
            const auto& file = it->path();
            if (file.extension() != ".desktop" || !it->is_regular_file(ec)) continue;
            // The id of applications/kde/foo.desktop is "kde-foo".
            std::string id =
                std::filesystem::relative(file, folder, ec).replace_extension().string();
            std::replace(id.begin(), id.end(), '/', '-');
            if (!seen.insert(id).second) continue;
            const Result<std::string> contents = readWholeFile(file, kMaxEntryBytes);
            if (!contents) continue;
            if (auto entry = parseDesktopEntry(*contents, id, file, language_))
                entries_.push_back(std::move(*entry));
        }
    }
}

const std::vector<DesktopEntry>& DesktopEntryIndex::entries() {
    refreshIfChanged();
    return entries_;
}

const DesktopEntry* DesktopEntryIndex::find(const std::optional<std::string>& windowClass,
                                            const std::optional<std::string>& windowInstance,
                                            const std::optional<std::string>& executablePath) {
    refreshIfChanged();
    const std::optional<std::string>* names[] = {&windowClass, &windowInstance};
    for (const auto* candidate : names) {
        if (!*candidate || (*candidate)->empty()) continue;
        for (const auto& entry : entries_)
            if (entry.startupWMClass == **candidate) return &entry;
    }
    for (const auto* candidate : names) {
        if (!*candidate || (*candidate)->empty()) continue;
        for (const auto& entry : entries_)
            if (equalsIgnoringCase(entry.id, **candidate)) return &entry;
    }
    if (executablePath && !executablePath->empty()) {
        const std::string program = baseName(*executablePath);
        for (const auto& entry : entries_)
            if (!entry.program.empty() && entry.program == program) return &entry;
    }
    return nullptr;
}

}  // namespace garvish
