#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace garvish {

enum class LogLevel { Debug, Info, Warning, Error };

// Where diagnostics go. The application logs to the system log (and to standard error when
// that is a terminal); tests install a recording sink.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(LogLevel level, std::string_view message) = 0;
};

// syslog(3) under the identity "garvish", echoed to standard error when it is a terminal.
class SystemLogSink final : public LogSink {
public:
    explicit SystemLogSink(bool echoToTerminal = true);
    ~SystemLogSink() override;
    void write(LogLevel level, std::string_view message) override;

private:
    bool echo_;
};

// Writes every message as one line to standard error.
class StderrLogSink final : public LogSink {
public:
    void write(LogLevel level, std::string_view message) override;
};

// Keeps every message, for tests.
class RecordingLogSink final : public LogSink {
public:
    void write(LogLevel level, std::string_view message) override;
    std::vector<std::string> messages() const;
    bool contains(std::string_view fragment) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<LogLevel, std::string>> lines_;
};

// The process's sink; the default is a SystemLogSink. Answers the previous one.
std::shared_ptr<LogSink> setLogSink(std::shared_ptr<LogSink> sink);
std::shared_ptr<LogSink> logSink();

void logMessage(LogLevel level, std::string_view message);
void logf(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

inline void logInfo(std::string_view message) { logMessage(LogLevel::Info, message); }
inline void logWarning(std::string_view message) { logMessage(LogLevel::Warning, message); }
inline void logError(std::string_view message) { logMessage(LogLevel::Error, message); }

// Installs a sink for the life of a scope (tests).
class ScopedLogSink {
public:
    explicit ScopedLogSink(std::shared_ptr<LogSink> sink) : previous_(setLogSink(std::move(sink))) {}
    ~ScopedLogSink() { setLogSink(previous_); }
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;

private:
    std::shared_ptr<LogSink> previous_;
};

}  // namespace garvish
