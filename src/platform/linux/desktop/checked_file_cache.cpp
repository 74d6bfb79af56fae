/*
 * Stamps files by their stat data and reads them under a size limit, so that the cache reads a
 * file again only when its stamp changes.
 */
#include "platform/linux/desktop/checked_file_cache.h"

#include <sys/stat.h>

#include <cerrno>

#include "foundation/atomic_file.h"
#include "foundation/control_characters.h"
#include "foundation/log.h"

namespace garvish {

std::optional<FileStamp> fileStampOf(const std::filesystem::path& path) {
    struct stat info {};
    // Any stat failure answers none, not only a missing file; the cache then drops its entry.
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec,
                     info.st_mtim.tv_nsec};
}

std::optional<std::string> readCheckedText(const std::filesystem::path& path, std::size_t maxBytes,
                                           std::string_view kind) {
    Result<std::string> text = readWholeFile(path, maxBytes);
    if (text) return std::move(text).value();
    const Error& why = text.error();
    // ENOTDIR counts too: for `a/b` where `a` is a plain file, nothing exists at the path.
    const bool missing =
        why.domain == kPosixErrorDomain && (why.code == ENOENT || why.code == ENOTDIR);
    if (!missing) logRefusedFile(path, kind, why);
    return std::nullopt;
}

// `kind` is copied because a string_view need not end in the null that %s needs.
void logRefusedFile(const std::filesystem::path& path, std::string_view kind, const Error& why) {
    // The path and the reason may carry a file's bytes; they must not forge log lines.
    logf(LogLevel::Warning, "Ignoring %s %s: %s", std::string(kind).c_str(),
         escapeControlCharacters(path.string()).c_str(),
         escapeControlCharacters(why.localizedDescription).c_str());
}

}  // namespace garvish
