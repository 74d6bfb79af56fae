/*
 * Looks up user-visible texts in one process-wide table that can be swapped while other threads
 * read it. A lookup copies the shared pointer under the mutex and runs after unlocking, so a
 * replaced table lives until its last reader is done.
 */
#include "foundation/localized_strings.h"

#include <mutex>

namespace garvish {
namespace {

std::mutex gTableMutex;
// Callers hold gTableMutex for as long as they use the returned reference.
std::shared_ptr<const StringTable>& currentTable() {
    static std::shared_ptr<const StringTable> table = std::make_shared<MapStringTable>();
    return table;
}

}  // namespace

std::string MapStringTable::lookup(std::string_view key) const {
    auto it = entries_.find(std::string(key));
    return it == entries_.end() ? std::string(key) : it->second;
}

std::shared_ptr<const StringTable> setStringTable(std::shared_ptr<const StringTable> table) {
    std::lock_guard lock(gTableMutex);
    auto previous = currentTable();
    currentTable() = std::move(table);
    return previous;
}

std::string localizedString(std::string_view key) {
    std::shared_ptr<const StringTable> table;
    {
        std::lock_guard lock(gTableMutex);
        table = currentTable();
    }
    return table ? table->lookup(key) : std::string(key);
}

std::string localizedFormat(std::string_view key, std::string_view argument) {
    std::string text = localizedString(key);
    // A "%@" inside the argument is not expanded again; a text without the mark drops the
    // argument.
    if (const auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, argument);
    return text;
}

}  // namespace garvish
