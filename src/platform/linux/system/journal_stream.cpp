/*
 * Decides whether the packet trace is written by comparing a descriptor's device and inode with
 * the pair in a "DEVICE:INODE" string.
 */
#include "platform/linux/system/journal_stream.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace garvish {

namespace {

// One decimal number ending at `end`: the number, or false.
bool parseDecimal(const char* text, char end, unsigned long long* value, const char** rest) {
    // strtoull alone would also accept leading spaces and a sign.
    if (*text < '0' || *text > '9') return false;
    char* after = nullptr;
    errno = 0;
    *value = std::strtoull(text, &after, 10);
    // ERANGE marks an overflow, and the number must end right at `end`: "8:1234" gives 8 and 1234,
    // while "8:12x" is refused.
    if (errno != 0 || *after != end) return false;
    *rest = after;
    return true;
}

}  // namespace

bool isJournalStream(int fd, const char* journalStream) {
    if (!journalStream || fd < 0) return false;
    unsigned long long device = 0, inode = 0;
    const char* rest = nullptr;
    if (!parseDecimal(journalStream, ':', &device, &rest)) return false;
    // `rest` stands on the colon, so the inode starts one further.
    if (!parseDecimal(rest + 1, '\0', &inode, &rest)) return false;
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    return static_cast<unsigned long long>(st.st_dev) == device &&
           static_cast<unsigned long long>(st.st_ino) == inode;
}

bool packetTraceWanted(bool requested, int fd, const char* journalStream) {
    return requested || !isJournalStream(fd, journalStream);
}

}  // namespace garvish
