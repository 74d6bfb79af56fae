#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace garvish {

// The string table: user-visible texts are looked up by key, and a key with no entry is
// shown as it stands. The Qt layer installs a table backed by its translations.
class StringTable {
public:
    virtual ~StringTable() = default;
    virtual std::string lookup(std::string_view key) const = 0;
};

// A table held in memory (tests, and the fallback before translations are loaded).
class MapStringTable final : public StringTable {
public:
    explicit MapStringTable(std::unordered_map<std::string, std::string> entries = {})
        : entries_(std::move(entries)) {}
    std::string lookup(std::string_view key) const override;

private:
    std::unordered_map<std::string, std::string> entries_;
};

// The installed table; answers the previous one.
std::shared_ptr<const StringTable> setStringTable(std::shared_ptr<const StringTable> table);

// The localized text for `key`, or `key` itself when the table has no entry.
std::string localizedString(std::string_view key);

// The localized text for `key` with its first "%@" replaced by `argument`. The text is never
// read as a printf format, so neither a translation nor the argument can change what it does.
std::string localizedFormat(std::string_view key, std::string_view argument);

}  // namespace garvish
