// garvish-tool keys [CODE...]: the virtual key codes that mapping files store, each with the
// name the key field shows and the Linux key it posts; for editing mapping files by hand.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "command_table.h"
#include "foundation/format.h"
#include "keys/key_table.h"
#include "platform/linux/uinput/linux_key_names.h"
#include "ui_logic/key_names.h"

namespace {

// A key code as decimal or as hexadecimal with 0x; nothing for any other text or a value
// outside 0 to 0xFFFF.
std::optional<std::uint16_t> parseKeyCode(const std::string& text) {
    if (text.empty()) return std::nullopt;
    int base = 10;
    std::string digits = text;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        digits = text.substr(2);
    }
    // strtoul would accept a sign and leading blanks; only digits are a code.
    for (const char c : digits) {
        const bool ok =
            base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : (c >= '0' && c <= '9');
        if (!ok) return std::nullopt;
    }
    errno = 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(digits.c_str(), &end, base);
    if (errno != 0 || *end != '\0' || value > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

void printKey(std::uint16_t code) {
    const auto linuxCode = garvish::linuxKeyCodeForVirtualKeyCode(code);
    const auto linuxName = linuxCode ? garvish::linuxKeyName(*linuxCode) : std::nullopt;
    const std::string line = garvish::formatString("0x%02x", static_cast<unsigned>(code)) + "\t" +
                             garvish::untranslatedDisplayNameForKeyCode(code) + "\t" +
                             (linuxName ? std::string(*linuxName) : std::string("-")) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
}

int keys(const std::vector<std::string>& args) {
    std::vector<std::uint16_t> codes;
    if (args.empty()) {
        for (std::uint16_t code = 0; code < 128; ++code) codes.push_back(code);
    }
    for (const auto& arg : args) {
        const auto code = parseKeyCode(arg);
        if (!code) {
            std::fprintf(stderr,
                         "garvish-tool keys: '%s' is not a key code (0 to 65535, or 0x0 to "
                         "0xffff)\nusage: garvish-tool keys [CODE...]\n",
                         arg.c_str());
            return 2;
        }
        codes.push_back(*code);
    }
    for (const auto code : codes) printKey(code);
    return 0;
}

const garvish::tool::CommandRegistration registration{
    {"keys", "keys [CODE...]       list virtual key codes, their names and Linux keys", keys}};

}  // namespace
