#include "foundation/user_defaults.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <system_error>

#include "foundation/atomic_file.h"
#include "foundation/log.h"

namespace garvish {
namespace {

constexpr std::size_t kMaxDefaultsBytes = 64u << 20;

}  // namespace

std::string UserDefaults::stringForKey(std::string_view key, std::string fallback) const {
    auto value = objectForKey(key);
    return value && value->is_string() ? value->get<std::string>() : fallback;
}

bool UserDefaults::boolForKey(std::string_view key, bool fallback) const {
    auto value = objectForKey(key);
    if (!value) return fallback;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number()) return value->get<double>() != 0.0;
    return fallback;
}

long long UserDefaults::integerForKey(std::string_view key, long long fallback) const {
    auto value = objectForKey(key);
    if (!value) return fallback;
    if (value->is_number_integer()) return value->get<long long>();
    if (value->is_number_float()) {
        const double d = value->get<double>();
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

Result<void> MemoryUserDefaults::setObjectForKey(std::string_view key, nlohmann::json value) {
    values_[std::string(key)] = std::move(value);
    ++writes_;
    return success();
}

Result<void> MemoryUserDefaults::removeObjectForKey(std::string_view key) {
    values_.erase(std::string(key));
    ++writes_;
    return success();
}

JsonFileUserDefaults::JsonFileUserDefaults(std::filesystem::path file) : file_(std::move(file)) {
    load();
}

std::filesystem::path JsonFileUserDefaults::defaultPath() {
    std::filesystem::path base;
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
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;
    const Result<std::string> contents = readWholeFile(file_, kMaxDefaultsBytes);
    std::string problem;
    if (!contents) {
        if (contents.error().code != EFBIG) {
            // Unreadable for lack of rights or the like: leave it where it is, start empty.
            logf(LogLevel::Error, "Cannot read the settings %s: %s", file_.c_str(),
                 contents.error().localizedDescription.c_str());
            return;
        }
        problem = contents.error().localizedDescription;
    } else {
        try {
            nlohmann::json parsed = nlohmann::json::parse(*contents);
            if (parsed.is_object()) {
                values_ = std::move(parsed);
                return;
            }
            problem = "the settings are not a JSON object";
        } catch (const nlohmann::json::exception& e) {
            problem = e.what();
        }
    }
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    std::filesystem::path aside = file_;
    aside += ".unreadable-" + std::to_string(stamp);
    for (int i = 1; std::filesystem::exists(aside, ec); ++i) {
        aside = file_;
        aside += ".unreadable-" + std::to_string(stamp) + "-" + std::to_string(i);
    }
    std::filesystem::rename(file_, aside, ec);
    if (ec) {
        logf(LogLevel::Error,
             "The settings %s cannot be parsed (%s) and could not be moved aside (%s); "
             "they are left as they are and changes are not saved.",
             file_.c_str(), problem.c_str(), ec.message().c_str());
        // Never overwrite a file we could not read: point further writes nowhere.
        movedAside_.reset();
        file_.clear();
        return;
    }
    movedAside_ = aside;
    logf(LogLevel::Error,
         "The settings %s cannot be parsed (%s); moved them to %s and started anew.", file_.c_str(),
         problem.c_str(), aside.c_str());
}

Result<void> JsonFileUserDefaults::save() {
    if (file_.empty()) return Error{kPosixErrorDomain, EPERM, "the settings file is not writable"};
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    if (ec)
        return Error{kPosixErrorDomain, ec.value(),
                     "cannot create " + file_.parent_path().string()};
    std::string text;
    try {
        text = values_.dump(2) + "\n";
    } catch (const nlohmann::json::exception& e) {
        // A string that is not UTF-8 has no JSON form; the file on disk stays as it was.
        logf(LogLevel::Error, "Cannot save the settings: %s", e.what());
        return Error{kPosixErrorDomain, EILSEQ, "the settings hold text that is not UTF-8"};
    }
    Result<void> written = writeFileAtomically(file_, text);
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
    values_[std::string(key)] = std::move(value);
    return save();
}

Result<void> JsonFileUserDefaults::removeObjectForKey(std::string_view key) {
    values_.erase(std::string(key));
    return save();
}

}  // namespace garvish
