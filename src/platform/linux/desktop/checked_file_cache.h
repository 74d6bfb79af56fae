#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/result.h"

namespace garvish {

// Which version of a file was read: a file replaced or rewritten gets another stamp.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modifiedSeconds = 0;
    long modifiedNanoseconds = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the file at `path` (links followed, as opening it would); none when there is
// no file to stat.
std::optional<FileStamp> fileStampOf(const std::filesystem::path& path);

// Reads the file at `path` of at most `maxBytes` and parses it with `parse`; on failure logs
// one line naming `kind`, the path and the reason, and answers none. A missing file answers
// none without a word.
template <class T>
std::optional<T> readCheckedFile(const std::filesystem::path& path, std::size_t maxBytes,
                                 const std::function<Result<T>(std::string_view)>& parse,
                                 std::string_view kind);

// Files from outside, each read and parsed once a version: the value, or the refusal, is kept
// with the file's stamp and kept until the stamp changes. So a refused file is logged once.
template <class T>
class CheckedFileCache {
public:
    using Parse = std::function<Result<T>(std::string_view)>;

    // `kind` names the files in the log, e.g. "Steam manifest".
    CheckedFileCache(std::size_t maxBytes, Parse parse, std::string kind)
        : maxBytes_(maxBytes), parse_(std::move(parse)), kind_(std::move(kind)) {}

    // The parsed file at `path`, or null when it is missing or was refused. Valid until the
    // next call.
    const T* valueAt(const std::filesystem::path& path) {
        const std::optional<FileStamp> stamp = fileStampOf(path);
        if (!stamp) {
            entries_.erase(path);
            return nullptr;
        }
        auto found = entries_.find(path);
        if (found == entries_.end() || found->second.stamp != *stamp) {
            // Stamped before reading: a change while reading is read again next time.
            Entry entry{*stamp, readCheckedFile(path, maxBytes_, parse_, kind_)};
            found = entries_.insert_or_assign(path, std::move(entry)).first;
        }
        return found->second.value ? &*found->second.value : nullptr;
    }

private:
    struct Entry {
        FileStamp stamp;
        std::optional<T> value;
    };

    std::size_t maxBytes_;
    Parse parse_;
    std::string kind_;
    std::map<std::filesystem::path, Entry> entries_;
};

// The reading and logging behind readCheckedFile, shared by every T.
std::optional<std::string> readCheckedText(const std::filesystem::path& path, std::size_t maxBytes,
                                           std::string_view kind);
void logRefusedFile(const std::filesystem::path& path, std::string_view kind, const Error& why);

template <class T>
std::optional<T> readCheckedFile(const std::filesystem::path& path, std::size_t maxBytes,
                                 const std::function<Result<T>(std::string_view)>& parse,
                                 std::string_view kind) {
    const std::optional<std::string> text = readCheckedText(path, maxBytes, kind);
    if (!text) return std::nullopt;
    Result<T> parsed = parse(*text);
    if (!parsed) {
        logRefusedFile(path, kind, parsed.error());
        return std::nullopt;
    }
    return std::move(parsed).value();
}

}  // namespace garvish
