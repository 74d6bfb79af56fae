// garvish-tool check-mapping FILE: reads a mapping file the way the application does and
// prints what it holds, or the error that refuses it.
#include <cstdio>
#include <string>
#include <vector>

#include "command_table.h"
#include "mapping/mapping.h"

namespace {

// Writes text as it stands, a NUL inside a name or UID included.
void write(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

int checkMapping(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: garvish-tool check-mapping FILE\n");
        return 2;
    }
    const auto read = garvish::GXMapping::mappingWithContentsOfURL(args[0]);
    if (!read) {
        const garvish::Error& shown = read.error();
        write("error: " + shown.domain + " " + std::to_string(shown.code) + " " +
              shown.localizedDescription + "\n");
        return 1;
    }
    const std::shared_ptr<garvish::GXMapping>& mapping = *read;
    write("name: " + mapping->name() + "\n");
    // Entries are kept sorted by UID; JSON objects print their members sorted by name.
    for (const auto& [uid, output] : mapping->entries()) {
        const auto form = output->serialize();
        write(uid + "\t" + (form ? form->dump() : "null") + "\n");
    }
    return 0;
}

const garvish::tool::CommandRegistration registration{
    {"check-mapping", "check-mapping FILE   read a mapping file and list its bindings",
     checkMapping}};

}  // namespace
