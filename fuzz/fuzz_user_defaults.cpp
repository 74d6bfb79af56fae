// Feeds arbitrary bytes to the settings reader as the contents of defaults.json. Nothing may
// crash, and the save that follows writes at most a small multiple of what was read (an
// indenting writer once turned 20 KB of nesting into 200 MB), which reads back unchanged.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "foundation/log.h"
#include "foundation/user_defaults.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "garvish-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return fs::path(pattern);
    }();
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
    const fs::path file = folder / "defaults.json";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    garvish::ScopedLogSink quiet(std::make_shared<garvish::RecordingLogSink>());

    garvish::JsonFileUserDefaults defaults(file);
    if (!defaults.setObjectForKey("selected", 1)) std::abort();  // the folder is writable
    // Numbers are rewritten in their shortest form, which may be longer: 1E14 has 18 digits.
    if (fs::file_size(file) > 5 * size + 64) std::abort();
    garvish::JsonFileUserDefaults again(file);
    if (again.movedAsideTo() || again.integerForKey("selected") != 1) std::abort();
    for (const char* key : {"mappings", "vendorID", "junk"}) {
        if (defaults.objectForKey(key) != again.objectForKey(key)) std::abort();
    }
    return 0;
}
