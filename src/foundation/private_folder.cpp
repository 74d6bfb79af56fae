/*
 * Makes and checks a folder meant for one user, and writes new files into a folder. privateFolder
 * tries to create first and inspects afterwards, so a folder that was already there passes the
 * same checks as a new one. writeFreshFile does not check its folder, so a caller that needs
 * privacy calls privateFolder first.
 */
#include "foundation/private_folder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace garvish {

Result<std::filesystem::path> privateFolder(const std::filesystem::path& folder) {
    // Only the last component is made; a missing parent is an error.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return posixError(errno, "cannot create " + folder.string());
    struct stat info {};
    // lstat describes a link itself, not its target, so a link to a folder fails S_ISDIR below.
    if (::lstat(folder.c_str(), &info) != 0)
        return posixError(errno, "cannot use " + folder.string());
    // Any group or other bit refuses the folder: 0750 & 077 leaves 050, while 0700 leaves 0.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        return Error{kPosixErrorDomain, EPERM,
                     folder.string() + " is not a private folder of this user (a folder of "
                                       "this user's with mode 0700, not a link); remove it "
                                       "so that it can be made anew"};
    return folder;
}

Result<std::filesystem::path> writeFreshFile(const std::filesystem::path& folder,
                                             std::string_view prefix, std::string_view suffix,
                                             std::string_view contents) {
    // mkostemps fills in the six X's in place and finds them by the suffix length: for ".json" it
    // skips 5 characters from the end.
    std::string name = (folder / (std::string(prefix) + "XXXXXX" + std::string(suffix))).string();
    // O_CREAT | O_EXCL: a name that exists, a link included, is never opened.
    const int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) return posixError(errno, "cannot create a file in " + folder.string());
    while (!contents.empty()) {
        const ssize_t n = ::write(fd, contents.data(), contents.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first, because close and unlink may change errno.
            const int err = errno;
            ::close(fd);
            ::unlink(name.c_str());
            return posixError(err, "cannot write " + name);
        }
        // A write may take only part: after 4 of 10 bytes, the loop goes on with the remaining 6.
        contents.remove_prefix(static_cast<size_t>(n));
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(name.c_str());
        return posixError(err, "cannot write " + name);
    }
    return std::filesystem::path(name);
}

}  // namespace garvish
