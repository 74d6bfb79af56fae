/*
 * Loads HID fixtures for tests from the directory in GARVISH_FIXTURES_DIR; a failed read or parse
 * gives an empty result, not an error.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/atomic_file.h"
#include "input/hex_text.h"

namespace garvish::testing {

// The bytes of an annotated descriptor fixture in tests/fixtures/hid/.
inline std::vector<std::uint8_t> fixtureDescriptor(const std::string& name) {
    const std::string path = std::string(GARVISH_FIXTURES_DIR) + "/hid/" + name + ".hex.txt";
    return parseHexText(readWholeFile(path, 1 << 20).valueOr({})).valueOr({});
}

// Takes the full file name with its extension, which the function above adds itself.
inline std::string fixtureText(const std::string& file) {
    return readWholeFile(std::string(GARVISH_FIXTURES_DIR) + "/hid/" + file, 1 << 20).valueOr({});
}

}  // namespace garvish::testing
