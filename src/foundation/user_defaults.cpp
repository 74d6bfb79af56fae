/*
 * Keeps settings as one JSON object in memory and, for JsonFileUserDefaults, in a file as well.
 * The typed getters read through objectForKey and answer the fallback when the stored type does
 * not fit. Setters change the value in memory and then call changed(), which writes all settings
 * at once or, while writes are held, notes the change for the last releaseWrites(). The file is
 * loaded at construction; when load() cannot read it, or cannot move a bad one aside, it sets
 * notSaved_, and writeAll() then refuses to replace the file.
 */
#include "foundation/user_defaults.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <system_error>

#include "foundation/atomic_file.h"
#include "foundation/json_limits.h"
#include "foundation/log.h"

namespace garvish {
namespace {

constexpr std::size_t kMaxDefaultsBytes = 64u << 20;

// One line for each top-level key, its value compact: readable, and never more than a few
// bytes longer than the values themselves (an indenting writer multiplies deep values).
std::string settingsText(const nlohmann::json& values) {
    if (values.empty()) return "{}\n";
    std::string text = "{";
    // Going before each entry, the separator leaves no comma after the last: a = 1 and b = [2]
    // give the lines {, "a": 1, then "b": [2] and }.
    const char* separator = "\n";
    for (const auto& [key, value] : values.items()) {
        text += separator;
        // Dumping the key as JSON quotes and escapes it. dump() throws on text that is not UTF-8,
        // which writeAll() catches.
        text += "  " + nlohmann::json(key).dump() + ": " + value.dump();
        separator = ",\n";
    }
    return text + "\n}\n";
}

}  // namespace

std::string UserDefaults::stringForKey(std::string_view key, std::string fallback) const {
    auto value = objectForKey(key);
    return value && value->is_string() ? value->get<std::string>() : fallback;
}

bool UserDefaults::boolForKey(std::string_view key, bool fallback) const {
    auto value = objectForKey(key);
    if (!value) return fallback;
    if (value->is_boolean()) return value->get<bool>();
    // Any number but zero is true, 0.5 included; a string such as "true" gets the fallback.
    if (value->is_number()) return value->get<double>() != 0.0;
    return fallback;
}

long long UserDefaults::integerForKey(std::string_view key, long long fallback) const {
    auto value = objectForKey(key);
    if (!value) return fallback;
    if (value->is_number_integer()) return value->get<long long>();
    if (value->is_number_float()) {
        const double d = value->get<double>();
        // The bounds lie just inside the range of long long (about 9.22e18), since casting a
        // double beyond it is undefined. NaN fails both comparisons and gets the fallback; -2.7
        // becomes -2.
        if (d >= -9.2e18 && d <= 9.2e18) return static_cast<long long>(d);
        return fallback;
    }
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    return fallback;
}

std::optional<nlohmann::json> MemoryUserDefaults::objectForKey(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return *it;
}

void UserDefaults::setWriteFailureHandler(std::function<void(const Error&)> handler) {
    writeFailureHandler_ = std::move(handler);
}

Result<void> UserDefaults::reportIfFailed(Result<void> result) {
    if (!result && !writeFailureReported_ && writeFailureHandler_) {
        // Set before the handler runs, so a handler that changes a setting and fails again is not
        // called from within itself. Later failures still reach the caller through the returned
        // result.
        writeFailureReported_ = true;
        writeFailureHandler_(result.error());
    }
    return result;
}

Result<void> UserDefaults::changed() {
    if (holds_ > 0) {
        // Success here means only that the value is in memory; a failure to write it comes out of
        // releaseWrites().
        changedWhileHeld_ = true;
        return success();
    }
    return reportIfFailed(writeAll());
}

Result<void> UserDefaults::releaseWrites() {
    // The order of the tests matters: a release without a hold stops before the count can drop
    // below zero. With two holds, the first release takes 2 to 1 and returns; the second reaches 0
    // and writes, if something changed.
    if (holds_ == 0 || --holds_ > 0 || !changedWhileHeld_) return success();
    changedWhileHeld_ = false;
    return reportIfFailed(writeAll());
}

Result<void> MemoryUserDefaults::setObjectForKey(std::string_view key, nlohmann::json value) {
    values_[std::string(key)] = std::move(value);
    return changed();
}

Result<void> MemoryUserDefaults::removeObjectForKey(std::string_view key) {
    values_.erase(std::string(key));
    return changed();
}

Result<void> MemoryUserDefaults::writeAll() {
    ++writes_;
    return success();
}

JsonFileUserDefaults::JsonFileUserDefaults(std::filesystem::path file) : file_(std::move(file)) {
    load();
}

std::filesystem::path JsonFileUserDefaults::defaultPath() {
    std::filesystem::path base;
    // A relative XDG_CONFIG_HOME is ignored: with the value "cfg" and HOME=/home/u the result is
    // /home/u/.config/garvish/defaults.json.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".config";
    } else {
        base = ".";
    }
    return base / "garvish" / "defaults.json";
}

void JsonFileUserDefaults::load() {
    // Links are resolved first so that the steps below work beside the real file; renaming file_
    // itself would move the link and leave the bad settings in place.
    const Result<std::filesystem::path> target = resolveSymbolicLinks(file_);
    if (!target) {
        notSaved_ = target.error().localizedDescription;
        logf(LogLevel::Error, "Cannot read the settings %s: %s; changes are not saved.",
             file_.c_str(), notSaved_->c_str());
        return;
    }
    const std::filesystem::path& settings = *target;
    // A save that was cut short left its temporary file beside the settings.
    removeStaleTemporaryFiles(settings);

    const Result<std::string> contents = readWholeFile(settings, kMaxDefaultsBytes);
    std::string problem;
    if (!contents) {
        // Nothing to protect, so notSaved_ stays unset and the first save creates the file.
        if (contents.error().code == ENOENT) return;  // the first start
        // A file over the size limit is handled like one that does not parse: it is moved aside
        // below, so saving can go on.
        if (contents.error().code != EFBIG) {
            // No rights, or not a file at all: what it holds is unknown, so it must not be
            // replaced. Leave it where it is and keep changes in memory.
            notSaved_ = "the settings " + settings.string() + " could not be read (" +
                        contents.error().localizedDescription + ")";
            logf(LogLevel::Error, "Cannot read the settings %s: %s; changes are not saved.",
                 settings.c_str(), contents.error().localizedDescription.c_str());
            return;
        }
        problem = contents.error().localizedDescription;
    } else {
        try {
            nlohmann::json parsed = parseJsonWithinDepth(*contents, kMaxJsonDepth);
            // Valid JSON of another kind, such as an array, is refused too, since values are
            // looked up by string key.
            if (parsed.is_object()) {
                values_ = std::move(parsed);
                return;
            }
            problem = "the settings are not a JSON object";
        } catch (const nlohmann::json::exception& e) {
            problem = e.what();
        } catch (const JsonNestedTooDeeply&) {
            problem = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        }
    }
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    std::error_code ec;
    std::filesystem::path aside = settings;
    aside += ".unreadable-" + std::to_string(stamp);
    // rename() would replace an existing file, so a free name is sought: if ".unreadable-1000" is
    // taken, "-1" is added, then "-2". symlink_status counts a dangling link as taken as well.
    for (int i = 1; std::filesystem::exists(std::filesystem::symlink_status(aside, ec)); ++i) {
        aside = settings;
        aside += ".unreadable-" + std::to_string(stamp) + "-" + std::to_string(i);
    }
    std::filesystem::rename(settings, aside, ec);
    if (ec) {
        notSaved_ = "the settings " + settings.string() + " cannot be parsed";
        logf(LogLevel::Error,
             "The settings %s cannot be parsed (%s) and could not be moved aside (%s); "
             "they are left as they are and changes are not saved.",
             settings.c_str(), problem.c_str(), ec.message().c_str());
        return;
    }
    // notSaved_ stays unset here: the old content is kept under the new name, so a later save may
    // write a fresh file.
    movedAside_ = aside;
    logf(LogLevel::Error,
         "The settings %s cannot be parsed (%s); moved them to %s and started anew.",
         settings.c_str(), problem.c_str(), aside.c_str());
}

Result<void> JsonFileUserDefaults::writeAll() {
    if (notSaved_) return Error{kPosixErrorDomain, EPERM, *notSaved_ + "; changes are not saved"};
    // Resolved anew for each save, so that the file behind a link is replaced and the link itself
    // stays.
    const Result<std::filesystem::path> resolved = resolveSymbolicLinks(file_);
    if (!resolved) return resolved.error();
    const std::filesystem::path& target = *resolved;
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec)
        return Error{kPosixErrorDomain, ec.value(),
                     "cannot create " + target.parent_path().string()};
    // The writer recurses once per level: what is deeper than a file may be is not written.
    if (jsonDepth(values_) > kMaxJsonDepth) {
        logf(LogLevel::Error, "Cannot save the settings: they nest deeper than %zu levels",
             kMaxJsonDepth);
        // load() parses with the same limit, so a deeper file, once written, would be moved aside
        // at the next start and its settings lost to the program.
        return Error{kPosixErrorDomain, EINVAL,
                     "the settings nest deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
    }
    std::string text;
    try {
        text = settingsText(values_);
    } catch (const nlohmann::json::exception& e) {
        // A string that is not UTF-8 has no JSON form; the file on disk stays as it was.
        logf(LogLevel::Error, "Cannot save the settings: %s", e.what());
        return Error{kPosixErrorDomain, EILSEQ, "the settings hold text that is not UTF-8"};
    }
    Result<void> written = writeFileAtomically(target, text);
    if (!written)
        logf(LogLevel::Error, "Cannot save the settings: %s",
             written.error().localizedDescription.c_str());
    return written;
}

std::optional<nlohmann::json> JsonFileUserDefaults::objectForKey(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return *it;
}

Result<void> JsonFileUserDefaults::setObjectForKey(std::string_view key, nlohmann::json value) {
    // The value stays in memory even when the write fails, so getters answer the new value
    // although the result is an error.
    values_[std::string(key)] = std::move(value);
    return changed();
}

Result<void> JsonFileUserDefaults::removeObjectForKey(std::string_view key) {
    values_.erase(std::string(key));
    // Runs whether or not the key was there, so removing an absent key also writes the file.
    return changed();
}

}  // namespace garvish
