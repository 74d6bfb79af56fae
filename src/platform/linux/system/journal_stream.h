#pragma once

namespace garvish {

// True when `fd` is the stream to the systemd journal that systemd named in
// JOURNAL_STREAM ("DEVICE:INODE", both decimal) for a service, a desktop entry's launch or
// a login start. `journalStream` is that variable's value; none or an unreadable value
// answers false. A program started from such a process inherits the variable but writes
// elsewhere as soon as its output is redirected: only the same device and inode count.
bool isJournalStream(int fd, const char* journalStream);

// Whether the driver writes its packet trace to standard output: always when asked for
// (`requested`), otherwise only when standard output is not the journal, that is a
// terminal, a pipe or a file that someone reads. In the journal the trace of a pad in play
// (thousands of lines a second) would crowd out every other program's lines.
bool packetTraceWanted(bool requested, int fd, const char* journalStream);

}  // namespace garvish
