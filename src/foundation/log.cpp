/*
 * Routes diagnostics from logMessage and logf to one process-wide sink that can be swapped at run
 * time. logSink copies the shared pointer under gSinkMutex and the write happens after the lock is
 * released, so a sink replaced meanwhile stays alive until the write ends. Writes from several
 * threads can therefore overlap, and a sink has to guard its own state, as RecordingLogSink does
 * with its mutex.
 */
#include "foundation/log.h"

#include <syslog.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "foundation/control_characters.h"
#include "foundation/format.h"

namespace garvish {
namespace {

std::mutex gSinkMutex;
// Built on first use, so that the first message already finds a sink; callers hold gSinkMutex
// while they use the reference.
std::shared_ptr<LogSink>& currentSink() {
    static std::shared_ptr<LogSink> sink = std::make_shared<SystemLogSink>();
    return sink;
}

int syslogPriority(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return LOG_DEBUG;
        case LogLevel::Info: return LOG_INFO;
        case LogLevel::Warning: return LOG_WARNING;
        case LogLevel::Error: return LOG_ERR;
    }
    return LOG_INFO;
}

}  // namespace

SystemLogSink::SystemLogSink(bool echoToTerminal)
    : echo_(echoToTerminal && isatty(STDERR_FILENO)) {
    // openlog may keep the pointer instead of copying the string, so the identity has to outlive
    // the sink, as a literal does.
    openlog("garvish", LOG_PID, LOG_USER);
}

SystemLogSink::~SystemLogSink() = default;

// Messages quote names and UIDs from devices and files; their control characters are
// escaped so that a message stays one line and cannot drive the terminal.
void SystemLogSink::write(LogLevel level, std::string_view message) {
    const std::string line = escapeControlCharacters(message);
    // Passed as an argument to "%s", so a percent sign in a message is not read as a format.
    syslog(syslogPriority(level), "%s", line.c_str());
    if (echo_) std::fprintf(stderr, "%s\n", line.c_str());
}

void StderrLogSink::write(LogLevel, std::string_view message) {
    std::fprintf(stderr, "%s\n", escapeControlCharacters(message).c_str());
}

void RecordingLogSink::write(LogLevel level, std::string_view message) {
    std::lock_guard lock(mutex_);
    // Stored as given, without the escaping the other sinks apply, so tests see the exact text.
    lines_.emplace_back(level, std::string(message));
}

std::vector<std::string> RecordingLogSink::messages() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [level, text] : lines_) out.push_back(text);
    return out;
}

bool RecordingLogSink::contains(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    for (const auto& [level, text] : lines_)
        if (text.find(fragment) != std::string::npos) return true;
    return false;
}

void RecordingLogSink::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

std::shared_ptr<LogSink> setLogSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(gSinkMutex);
    auto previous = currentSink();
    currentSink() = std::move(sink);
    return previous;
}

std::shared_ptr<LogSink> logSink() {
    std::lock_guard lock(gSinkMutex);
    return currentSink();
}

void logMessage(LogLevel level, std::string_view message) {
    // With a null sink installed, messages are dropped.
    if (auto sink = logSink()) sink->write(level, message);
}

void logf(LogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatStringV(format, args);
    va_end(args);
    logMessage(level, text);
}

}  // namespace garvish
