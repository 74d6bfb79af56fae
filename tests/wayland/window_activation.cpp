/*
 * Starts garvish and token-requesting windows as child processes and collects what they give back:
 * an exit status or a token read from a file. Children share one settings folder through
 * XDG_CONFIG_HOME. startGarvish comes first, since it sets QT_QPA_PLATFORM in the test's own
 * environment, which startAgain's child inherits.
 */
#include "window_activation.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace garvish::waylandtest {

using namespace std::chrono_literals;

WindowActivation::~WindowActivation() {
    for (const pid_t pid : started_) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

// A non-empty output names the file that receives the child's stdout.
pid_t WindowActivation::spawn(std::vector<std::string> argv, const std::string& output) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (!output.empty()) {
        const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) dup2(fd, STDOUT_FILENO);
    }
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    std::vector<char*> args;
    for (auto& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

pid_t WindowActivation::startGarvish() {
    setenv("QT_QPA_PLATFORM", "wayland", 1);
    unsetenv("XDG_ACTIVATION_TOKEN");
    const pid_t pid = spawn({GARVISH_BIN, "--mapper-only"});
    started_.push_back(pid);
    return pid;
}

int WindowActivation::startAgain(const std::string& token) {
    if (token.empty())
        unsetenv("XDG_ACTIVATION_TOKEN");
    else
        setenv("XDG_ACTIVATION_TOKEN", token.c_str(), 1);
    const pid_t pid = spawn({GARVISH_BIN, "--mapper-only"});
    // Cleared in the parent once the child has its copy, so that later children do not inherit the
    // token.
    unsetenv("XDG_ACTIVATION_TOKEN");
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return -1;
        }
        std::this_thread::sleep_for(20ms);
    }
    // An end by signal also gives -1, like the timeout.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string WindowActivation::otherWindowWithToken(const std::string& title) {
    // A new number per call (token-1, token-2) keeps an earlier window's token from being read as
    // this one's.
    const auto file = folder_ / ("token-" + std::to_string(++windows_));
    started_.push_back(spawn({GARVISH_TEST_TOPLEVEL, "other", title, "--token"}, file));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::string token;
        // A file not yet there or still empty leaves token empty, and the loop tries again.
        std::getline(std::ifstream(file), token);
        if (!token.empty()) return token;
        std::this_thread::sleep_for(50ms);
    }
    return {};
}

}  // namespace garvish::waylandtest
