#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/result.h"

namespace garvish {

// The application's settings: a dictionary of JSON values by key.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    // The stored value, or nothing for a key never set (or removed).
    virtual std::optional<nlohmann::json> objectForKey(std::string_view key) const = 0;
    // Stores `value` and makes it durable; answers the error when it could not be written
    // (the value is still kept in memory).
    virtual Result<void> setObjectForKey(std::string_view key, nlohmann::json value) = 0;
    virtual Result<void> removeObjectForKey(std::string_view key) = 0;

    // Typed reads: the value when it has that type, otherwise the fallback.
    std::string stringForKey(std::string_view key, std::string fallback = {}) const;
    bool boolForKey(std::string_view key, bool fallback = false) const;
    long long integerForKey(std::string_view key, long long fallback = 0) const;

    // Told about the first change that could not be written, once per process run: the user
    // has to hear that what they change is not kept, but not at every change.
    void setWriteFailureHandler(std::function<void(const Error&)> handler);

    // While writes are held, changes are kept and read back at once but reach the store in
    // one write when the last hold is released (a start-up that sets several keys writes
    // once). Releasing answers that write's outcome, or success when nothing changed.
    void holdWrites() { ++holds_; }
    Result<void> releaseWrites();

protected:
    // What every change ends with: the store is written now, or when the holds end.
    Result<void> changed();
    // Writes every value to the store.
    virtual Result<void> writeAll() = 0;

private:
    // Answers `result`; a failure goes to the handler, the first one only.
    Result<void> reportIfFailed(Result<void> result);

    std::function<void(const Error&)> writeFailureHandler_;
    bool writeFailureReported_ = false;
    int holds_ = 0;
    bool changedWhileHeld_ = false;
};

// Holds the writes of `defaults` for a scope: released by release() or at its end, so that
// no way out of the scope leaves a change unwritten.
class HeldWrites {
public:
    explicit HeldWrites(UserDefaults& defaults) : defaults_(&defaults) { defaults.holdWrites(); }
    ~HeldWrites() { release(); }
    HeldWrites(const HeldWrites&) = delete;
    HeldWrites& operator=(const HeldWrites&) = delete;
    void release() {
        if (defaults_) (void)std::exchange(defaults_, nullptr)->releaseWrites();
    }

private:
    UserDefaults* defaults_;
};

// Settings kept in memory only (tests, and a process that must not touch the user's file).
class MemoryUserDefaults final : public UserDefaults {
public:
    std::optional<nlohmann::json> objectForKey(std::string_view key) const override;
    Result<void> setObjectForKey(std::string_view key, nlohmann::json value) override;
    Result<void> removeObjectForKey(std::string_view key) override;
    const nlohmann::json& all() const { return values_; }
    int writeCount() const { return writes_; }

private:
    Result<void> writeAll() override;

    nlohmann::json values_ = nlohmann::json::object();
    int writes_ = 0;
};

// Settings in a JSON file, rewritten atomically on every change. A file is never deleted
// or overwritten unread: one that cannot be parsed (or nests deeper than kMaxJsonDepth) is
// moved aside, logged, and the settings start empty; one that cannot be read at all (no
// rights, not a regular file) is left alone, logged once, and changes are kept in memory
// only. A symbolic link is followed: the file it ends at is the one rewritten. What a save
// writes is bounded by what was read: each top-level key on a line, its value compact.
class JsonFileUserDefaults final : public UserDefaults {
public:
    explicit JsonFileUserDefaults(std::filesystem::path file);

    // $XDG_CONFIG_HOME/garvish/defaults.json, or ~/.config/garvish/defaults.json.
    static std::filesystem::path defaultPath();

    std::optional<nlohmann::json> objectForKey(std::string_view key) const override;
    Result<void> setObjectForKey(std::string_view key, nlohmann::json value) override;
    Result<void> removeObjectForKey(std::string_view key) override;

    const std::filesystem::path& path() const { return file_; }
    // Where an unreadable file was moved at load, if it was.
    const std::optional<std::filesystem::path>& movedAsideTo() const { return movedAside_; }
    // Whether changes reach the file; false after a read that failed for another reason than
    // a missing file.
    bool savesChanges() const { return !notSaved_.has_value(); }

private:
    void load();
    Result<void> writeAll() override;

    std::filesystem::path file_;
    nlohmann::json values_ = nlohmann::json::object();
    std::optional<std::filesystem::path> movedAside_;
    std::optional<std::string> notSaved_;  // why changes stay in memory
};

}  // namespace garvish
