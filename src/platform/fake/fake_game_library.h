#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/game_library.h"

namespace garvish {

// A game library described by the test: titles by the application's bundle identifier. It
// records every application it is asked about.
class FakeGameLibrary final : public GameLibrary {
public:
    std::optional<std::string> gameTitle(const RunningApplication& application) override {
        asked.push_back(application);
        const auto found = titles.find(application.bundleIdentifier.value_or(""));
        if (found == titles.end()) return std::nullopt;
        return found->second;
    }

    std::map<std::string, std::string> titles;
    std::vector<RunningApplication> asked;
};

}  // namespace garvish
