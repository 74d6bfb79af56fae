// garvish-e2e-pad: an emulated wired Xbox One pad on the kernel's virtual USB host
// controller (vhci_hcd), driven line by line from standard input:
//
//   attach              plug the pad in (socketpair + vhci_hcd's sysfs "attach")
//   detach              unplug it
//   read HEX...         queue one read for the interrupt IN endpoint ("read" alone: empty)
//   pace MS             keep at least MS milliseconds between two reads
//   presses N           queue N input reports that press and release A in turn
//   hostile SEED ROUNDS queue ROUNDS rounds of reads of every length 1 to 64, random bytes
//   quit
//
// Every event goes to standard output as "SECONDS.MICROS text" (wall clock, the clock of
// evdev time stamps): "out ep=1 len=N ..." for each OUT packet, "in len=N ..." when a read
// is delivered, "control ..." for each control request, "drained" when the queue empties.
//
//   garvish-e2e-pad run-as UID GID PROGRAM ARGS...   runs a program without root's rights.
//   garvish-e2e-pad rumble NODE STRONG WEAK MS        plays one rumble effect on an event
//       node as a game does (EVIOCSFF, then EV_FF to play it once), waits for it to end
//       and closes the node.
#include <fcntl.h>
#include <grp.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pad_server.h"

using garvish::e2e::PadServer;
using garvish::e2e::WiredPadModel;

namespace {

const char* kVhciDir = "/sys/devices/platform/vhci_hcd.0";
constexpr int kPort = 0;                 // the first USB 2 port of the first controller
constexpr unsigned kDevid = 0x00010002;  // bus 1, device 2; only echoed by the kernel
constexpr int kSpeedFull = 2;

void logLine(const std::string& text) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    std::printf("%ld.%06ld %s\n", long(now.tv_sec), long(now.tv_nsec / 1000), text.c_str());
    std::fflush(stdout);
}

bool writeSysfs(const std::string& path, const std::string& text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ssize_t n = ::write(fd, text.data(), text.size());
    int saved = errno;
    ::close(fd);
    errno = saved;
    return n == ssize_t(text.size());
}

std::unique_ptr<PadServer> attach(const WiredPadModel& model) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
            logLine(std::string("attach-failed socketpair: ") + std::strerror(errno));
            return nullptr;
        }
        std::string request = std::to_string(kPort) + " " + std::to_string(fds[1]) + " " +
                              std::to_string(kDevid) + " " + std::to_string(kSpeedFull);
        bool ok = writeSysfs(std::string(kVhciDir) + "/attach", request);
        int saved = errno;
        ::close(fds[1]);  // the kernel keeps its own reference to its end
        if (ok) {
            logLine("attached");
            return std::make_unique<PadServer>(fds[0], logLine, model);
        }
        ::close(fds[0]);
        if (saved != EBUSY) {
            logLine(std::string("attach-failed: ") + std::strerror(saved));
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // port still closing
    }
    logLine("attach-failed: port busy");
    return nullptr;
}

std::vector<uint8_t> parseHex(std::istringstream& words) {
    std::vector<uint8_t> bytes;
    std::string word;
    while (words >> word) bytes.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
    return bytes;
}

// An 18-byte input report as the pad sends it: GIP input header, then the state.
std::vector<uint8_t> inputReport(uint8_t sequence, bool aPressed, int16_t leftX) {
    std::vector<uint8_t> r(18, 0);
    r[0] = 0x20;
    r[2] = sequence;
    r[3] = 0x0E;
    r[4] = aPressed ? 0x10 : 0x00;
    r[10] = static_cast<uint8_t>(leftX & 0xFF);
    r[11] = static_cast<uint8_t>((leftX >> 8) & 0xFF);
    return r;
}

int runAs(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: garvish-e2e-pad run-as UID GID PROGRAM ARGS...\n");
        return 2;
    }
    uid_t uid = uid_t(std::strtoul(argv[2], nullptr, 10));
    gid_t gid = gid_t(std::strtoul(argv[3], nullptr, 10));
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
        std::perror("garvish-e2e-pad run-as");
        return 2;
    }
    ::execvp(argv[4], argv + 4);
    std::perror("garvish-e2e-pad run-as: exec");
    return 127;
}

int rumble(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: garvish-e2e-pad rumble NODE STRONG WEAK MS\n");
        return 2;
    }
    const int fd = ::open(argv[2], O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        std::perror("garvish-e2e-pad rumble: open");
        return 1;
    }
    ff_effect effect{};
    effect.type = FF_RUMBLE;
    effect.id = -1;
    effect.u.rumble.strong_magnitude = uint16_t(std::strtoul(argv[3], nullptr, 0));
    effect.u.rumble.weak_magnitude = uint16_t(std::strtoul(argv[4], nullptr, 0));
    effect.replay.length = uint16_t(std::strtoul(argv[5], nullptr, 0));
    if (::ioctl(fd, EVIOCSFF, &effect) != 0) {
        std::perror("garvish-e2e-pad rumble: EVIOCSFF");
        return 1;
    }
    input_event play{};
    play.type = EV_FF;
    play.code = uint16_t(effect.id);
    play.value = 1;
    if (::write(fd, &play, sizeof play) != ssize_t(sizeof play)) {
        std::perror("garvish-e2e-pad rumble: play");
        return 1;
    }
    logLine("rumble effect " + std::to_string(effect.id) + " playing");
    std::this_thread::sleep_for(std::chrono::milliseconds(effect.replay.length + 500));
    ::close(fd);
    return 0;
}

// The pad and its script: the state the commands act on.
class Session {
public:
    // Runs one command line; false for "quit".
    bool runCommand(const std::string& line);

    PadServer* server() { return server_.get(); }
    std::chrono::milliseconds pace() const { return pace_; }

private:
    std::unique_ptr<PadServer> server_;
    WiredPadModel model_;
    std::chrono::milliseconds pace_{0};
    uint8_t sequence_ = 0;
};

bool Session::runCommand(const std::string& line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command.empty() || command[0] == '#') return true;
    if (command == "attach") {
        if (server_ && server_->connected()) {
            logLine("attach-failed: already attached");
            return true;
        }
        server_ = attach(model_);
    } else if (command == "pose") {
        // pose PRODUCT BCD: the next attach is that pad of the family.
        std::string product, bcd;
        words >> product >> bcd;
        model_.poseAs(static_cast<uint16_t>(std::stoul(product, nullptr, 16)),
                      static_cast<uint16_t>(std::stoul(bcd, nullptr, 16)));
        logLine("posing-as 045e:" + product);
    } else if (command == "detach") {
        if (!writeSysfs(std::string(kVhciDir) + "/detach", std::to_string(kPort)))
            logLine(std::string("detach-failed: ") + std::strerror(errno));
        server_.reset();
        logLine("detached");
    } else if (command == "read") {
        if (server_) server_->queueRead(parseHex(words));
    } else if (command == "pace") {
        int ms = 0;
        words >> ms;
        pace_ = std::chrono::milliseconds(ms);
    } else if (command == "presses") {
        int count = 0;
        words >> count;
        for (int i = 0; i < count && server_; ++i)
            server_->queueRead(inputReport(sequence_++, i % 2 == 0, 0));
    } else if (command == "hostile") {
        unsigned seed = 0;
        int rounds = 0;
        words >> seed >> rounds;
        std::mt19937 generator(seed);
        std::vector<int> lengths(64);
        for (int i = 0; i < 64; ++i) lengths[i] = i + 1;
        for (int round = 0; round < rounds && server_; ++round) {
            std::shuffle(lengths.begin(), lengths.end(), generator);
            for (int length : lengths) {
                std::vector<uint8_t> bytes(static_cast<std::size_t>(length));
                for (auto& b : bytes) b = static_cast<uint8_t>(generator());
                server_->queueRead(std::move(bytes));
            }
        }
    } else if (command == "quit") {
        return false;
    } else {
        logLine("unknown-command " + command);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "run-as") return runAs(argc, argv);
    if (argc >= 2 && std::string(argv[1]) == "rumble") return rumble(argc, argv);
    if (const char* dir = std::getenv("GARVISH_E2E_VHCI")) kVhciDir = dir;

    Session session;
    auto lastRead = std::chrono::steady_clock::now() - std::chrono::hours(1);
    bool wasQueued = false;
    std::string pendingInput;

    for (;;) {
        PadServer* server = session.server();
        // Deliver what can be delivered, no faster than the pace.
        int timeoutMs = -1;
        if (server && server->canSendRead()) {
            auto due = lastRead + session.pace();
            auto now = std::chrono::steady_clock::now();
            if (now >= due) {
                server->sendQueuedRead();
                lastRead = now;
                continue;
            }
            timeoutMs =
                int(std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count()) + 1;
        }
        if (wasQueued && server && server->queuedReads() == 0) logLine("drained");
        wasQueued = server && server->queuedReads() > 0;

        pollfd fds[2] = {{0, POLLIN, 0}, {server ? server->fd() : -1, POLLIN, 0}};
        int ready = ::poll(fds, 2, timeoutMs);
        if (ready < 0 && errno != EINTR) return 1;
        if (ready <= 0) continue;
        if (fds[1].revents && !server->handleOneRequest()) logLine("disconnected");
        if (!fds[0].revents) continue;

        // Plain reads: a buffered stream could keep lines that poll would never report.
        char chunk[4096];
        ssize_t n = ::read(0, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pendingInput.append(chunk, std::size_t(n));
        for (std::size_t end; (end = pendingInput.find('\n')) != std::string::npos;) {
            std::string line = pendingInput.substr(0, end);
            pendingInput.erase(0, end + 1);
            if (!session.runCommand(line)) return 0;
        }
    }
    return 0;
}
