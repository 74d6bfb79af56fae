/*
 * Replaces, reads and tidies files with POSIX calls and std::filesystem, answering failures as
 * values. A write fills a temporary file beside the target and renames it into place, and the
 * clean-up finds leftovers by the same prefix and suffix length, so both must keep using the
 * shared naming helpers. Since rename() replaces a link rather than what it points to, a caller
 * who wants to keep a link resolves the path first. The functions share no state.
 */
#include "foundation/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace garvish {
namespace {

// write() may take fewer bytes than offered, so the rest is offered again: if 4096 of 10000 are
// taken, 5904 remain. An interrupted call is repeated. On false, errno still holds the reason for
// the caller.
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The temporary file of a write to `path`: a hidden name in the same folder.
std::string temporaryPrefix(const std::filesystem::path& path) {
    return "." + path.filename().string() + ".";
}
constexpr std::size_t kTemporarySuffixLength = 6;  // mkostemp's XXXXXX

}  // namespace

Result<std::filesystem::path> resolveSymbolicLinks(const std::filesystem::path& path) {
    constexpr int kMaxLinks = 40;  // the kernel's limit for one lookup
    std::filesystem::path current = path;
    // Looks at up to 41 paths, so a chain of 40 links still resolves and one of 41 gives ELOOP, as
    // does a loop of links.
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        std::error_code ec;
        const auto status = std::filesystem::symlink_status(current, ec);
        // A path that cannot be examined, such as a target that does not exist yet, is answered as
        // it stands.
        if (ec || !std::filesystem::is_symlink(status)) return current;
        const std::filesystem::path target = std::filesystem::read_symlink(current, ec);
        if (ec) return posixError(ec.value(), "cannot read the link " + current.string());
        // A relative target counts from the link's folder, not the working directory: /etc/a
        // pointing to b/c leads to /etc/b/c.
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return posixError(ELOOP, "cannot follow the links of " + path.string());
}

// The temporary file of a write still under way matches too, so call this when nobody is writing
// to `path`. A folder that cannot be read ends the search without an error.
int removeStaleTemporaryFiles(const std::filesystem::path& path) {
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    const std::string prefix = temporaryPrefix(path);
    int removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // For a.json the prefix ".a.json." has 8 characters, so only names of exactly 14 that
        // start with it qualify.
        if (name.size() != prefix.size() + kTemporarySuffixLength || !name.starts_with(prefix))
            continue;
        std::error_code typeError;
        // is_regular_file() follows links, so links need their own test.
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
        if (std::filesystem::remove(it->path(), typeError)) ++removed;
    }
    return removed;
}

Result<void> writeFileAtomically(const std::filesystem::path& path, std::string_view contents) {
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // In the same folder because rename() cannot move a file between file systems. mkostemp()
    // writes the chosen name over the X's, so `temp` then holds the real name for rename() and
    // unlink().
    std::string temp =
        (folder / (temporaryPrefix(path) + std::string(kTemporarySuffixLength, 'X'))).string();
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return posixError(errno, "cannot create a file in " + folder.string());

    // Keep the old file's permissions where there is one; otherwise the usual 0644.
    struct stat old {};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    // mkostemp() creates the file as 0600. Unlike a mode given to open(), this one is not cut down
    // by the umask.
    fchmod(fd, mode);

    // The data must reach the disk before the rename; otherwise a crash could leave the new name
    // on incomplete contents.
    if (!writeAll(fd, contents) || fsync(fd) != 0) {
        // Saved first, because close() and unlink() may change errno.
        const int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return posixError(err, "cannot write " + path.string());
    }
    // close() can still report a failed write on some file systems, so the old file is not
    // replaced until it succeeds.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return posixError(err, "cannot write " + path.string());
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return posixError(err, "cannot replace " + path.string());
    }
    // Makes the rename itself last through a crash. Failure here is not reported, since the new
    // contents are already in place.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        ::close(dirFd);
    }
    return success();
}

Result<std::string> readWholeFile(const std::filesystem::path& path, std::size_t maxBytes) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer, possibly forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return posixError(errno, "cannot open " + path.string());
    struct stat info {};
    // Asks about the opened descriptor, not the path, so the check holds for the very file that is
    // read.
    if (::fstat(fd, &info) != 0) {
        const int err = errno;
        ::close(fd);
        return posixError(err, "cannot read " + path.string());
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return posixError(S_ISDIR(info.st_mode) ? EISDIR : EINVAL,
                          path.string() + " is not a regular file");
    }
    std::string bytes;
    std::optional<Error> failure;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            failure = posixError(errno, "cannot read " + path.string());
            break;
        }
        if (n == 0) break;
        // Counts the bytes really read, so a file that grows meanwhile is still bounded. With
        // maxBytes 100, 100 bytes pass and 101 fail.
        if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
            failure = posixError(
                EFBIG, path.string() + " is larger than " + std::to_string(maxBytes) + " bytes");
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (failure) return *failure;
    return bytes;
}

}  // namespace garvish
