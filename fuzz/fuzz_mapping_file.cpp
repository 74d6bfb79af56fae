// Feeds arbitrary bytes to the mapping-file reader. Whatever it accepts must serialize, and
// its serialized form must rebuild into a mapping with the same form (nothing is lost or
// changed by a save and a load).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/json_limits.h"
#include "mapping/mapping.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<garvish::DroppedMappingEntry> dropped;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto read = garvish::GXMapping::mappingWithData(text, &dropped);
    if (!read) return 0;
    const std::shared_ptr<garvish::GXMapping>& mapping = *read;
    if (!mapping) std::abort();  // an acceptance always has its mapping
    // Every entry is either kept or listed as dropped, with a reason.
    const auto entries = garvish::parseJsonWithinDepth(text)["entries"];
    if (mapping->count() + dropped.size() != entries.size()) std::abort();
    for (const auto& entry : dropped) {
        if (entry.reason.empty() || mapping->outputForUID(entry.uid)) std::abort();
    }
    const nlohmann::json form = mapping->serialize();
    const auto rebuilt = garvish::GXMapping::initWithSerialization(form);
    if (rebuilt->serialize() != form) std::abort();
    // What was read can be written again as JSON text.
    (void)form.dump(4);
    mapping->hasConflictWith(*rebuilt);
    mapping->postLoadProcess({mapping, rebuilt});
    return 0;
}
