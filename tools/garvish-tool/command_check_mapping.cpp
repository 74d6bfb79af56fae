// garvish-tool check-mapping FILE: reads a mapping file the way the application does and
// prints what it holds, each entry it leaves out and why, or the error that refuses it.
// Control characters in names and UIDs are printed as escapes.
#include <cstdio>
#include <string>
#include <vector>

#include "command_table.h"
#include "foundation/control_characters.h"
#include "mapping/mapping.h"

namespace {

// Writes text as it stands, a NUL included.
void write(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

std::string shown(std::string_view text) { return garvish::escapeControlCharacters(text); }

int checkMapping(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: garvish-tool check-mapping FILE\n");
        return 2;
    }
    std::vector<garvish::DroppedMappingEntry> dropped;
    const auto read = garvish::GXMapping::mappingWithContentsOfURL(args[0], &dropped);
    if (!read) {
        const garvish::Error& refusal = read.error();
        write("error: " + refusal.domain + " " + std::to_string(refusal.code) + " " +
              shown(refusal.localizedDescription) + "\n");
        return 1;
    }
    const std::shared_ptr<garvish::GXMapping>& mapping = *read;
    write("name: " + shown(mapping->name()) + "\n");
    // Entries are kept sorted by UID; JSON objects print their members sorted by name.
    for (const auto& [uid, output] : mapping->entries()) {
        const auto form = output->serialize();
        write(shown(uid) + "\t" + (form ? shown(form->dump()) : "null") + "\n");
    }
    // What the application would leave out, and so lose at its next save.
    for (const auto& entry : dropped) {
        write("dropped: " + shown(entry.uid) + "\t" + shown(entry.form.dump()) + "\t" +
              shown(entry.reason) + "\n");
    }
    return 0;
}

const garvish::tool::CommandRegistration registration{
    {"check-mapping", "check-mapping FILE   read a mapping file and list its bindings",
     checkMapping}};

}  // namespace
