/*
 * Runs a program through pkexec, collects its standard output and standard error over two pipes,
 * and waits for it to end. The exit status then decides the result: 0 is success, 126 becomes the
 * fixed password message, and other failures report the trimmed error text. The output is handed
 * over even when the program fails, but stays untouched when the pipes or the spawn fail.
 */
#include "platform/linux/system/pkexec_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace garvish {

namespace {
std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}
}  // namespace

bool PkexecRunner::runProcessAsAdministrator(const std::string& program,
                                             const std::vector<std::string>& arguments,
                                             std::string* output, std::string* errorDescription) {
    std::vector<std::string> argv{pkexec_, program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> cargv;
    // These pointers lead into the strings of `argv`, which must not change until the spawn is
    // done.
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    int out[2], err[2];
    // Close-on-exec keeps the pipe ends out of the new program; the copies made by dup2 lose the
    // flag and stay open as its output streams.
    if (pipe2(out, O_CLOEXEC) != 0) {
        *errorDescription = std::strerror(errno);
        return false;
    }
    if (pipe2(err, O_CLOEXEC) != 0) {
        *errorDescription = std::strerror(errno);
        close(out[0]);
        close(out[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, pkexec_.c_str(), &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds a write end, the reads below would never see the end of the stream.
    close(out[1]);
    close(err[1]);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (rc != 0) {
        close(out[0]);
        close(err[0]);
        *errorDescription = pkexec_ + ": " + std::strerror(rc);
        return false;
    }

    std::string outText, errText;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    // Both pipes are drained together, since a child blocked on one full pipe would never finish
    // the other.
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                (i == 0 ? outText : errText).append(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                // poll skips negative descriptors, so the other pipe can go on alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& p : fds)
        if (p.fd >= 0) close(p.fd);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    *output = outText;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 126)
        *errorDescription = kAdministratorPasswordRequired;
    else
        *errorDescription = trimmed(errText);
    return false;
}

}  // namespace garvish
