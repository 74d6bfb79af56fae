/*
 * Lets the run loop handle stop signals as ordinary descriptor reads, and offers a way to end the
 * process by the signal itself.
 */
#include "linux_app/stop_signals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace garvish {

// StopSignals may have blocked the signal, and a blocked one would only stay pending, so it is
// unblocked before raise(). Should the process survive that, it exits with the shell's convention:
// SIGINT, 2, gives 130.
void endAsSignalled(int signal) {
    ::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    _exit(128 + signal);
}

StopSignals::StopSignals(RunLoop& loop, std::function<void(int)> onSignal) : loop_(loop) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // Blocked before any other thread exists (libusb starts one), so only the fd sees them.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    fd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd_ < 0) return;
    watch_ = loop_.watchFd(fd_, [this, onSignal = std::move(onSignal)] {
        signalfd_siginfo info;
        // Drains all pending signals; the non-blocking descriptor ends the loop when none is left.
        // `onSignal` must not destroy this object, as `fd_` is read again afterwards.
        while (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            onSignal(static_cast<int>(info.ssi_signo));
        }
    });
}

StopSignals::~StopSignals() {
    if (fd_ < 0) return;
    // Unwatched before closing, so the loop never holds a closed or reused descriptor.
    loop_.unwatch(watch_);
    close(fd_);
}

}  // namespace garvish
