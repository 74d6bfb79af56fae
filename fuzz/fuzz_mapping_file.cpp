// Feeds arbitrary bytes to the mapping-file reader. Whatever it accepts must serialize, and
// its serialized form must rebuild into a mapping with the same form (nothing is lost or
// changed by a save and a load).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "mapping/mapping.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto read = garvish::GXMapping::mappingWithData(
        std::string_view(reinterpret_cast<const char*>(data), size));
    if (!read) return 0;
    const std::shared_ptr<garvish::GXMapping>& mapping = *read;
    if (!mapping) std::abort();  // an acceptance always has its mapping
    const nlohmann::json form = mapping->serialize();
    const auto rebuilt = garvish::GXMapping::initWithSerialization(form);
    if (rebuilt->serialize() != form) std::abort();
    // What was read can be written again as JSON text.
    (void)form.dump(4);
    mapping->hasConflictWith(*rebuilt);
    mapping->postLoadProcess({mapping, rebuilt});
    return 0;
}
