#include "platform/linux/desktop/process_executable.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace garvish {

std::optional<std::string> executableOfProcess(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    std::error_code ec;
    auto target = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    if (ec || target.empty()) return std::nullopt;
    std::string path = target.string();
    // A program replaced while it runs shows as "path (deleted)".
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
    return path;
}

}  // namespace garvish
