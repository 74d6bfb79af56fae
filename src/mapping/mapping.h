#pragma once

#include <concepts>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json_limits.h"
#include "foundation/result.h"
#include "mapping/output.h"

namespace garvish {

// An input node of a device's tree, as far as a mapping cares: it has a UID.
template <class Node>
concept InputWithUID = requires(const Node& node) {
    { node.uid() } -> std::convertible_to<std::string_view>;
};

// An entry of a mapping's serialized form that was left out when the mapping was rebuilt.
struct DroppedMappingEntry {
    std::string uid;
    nlohmann::json form;  // the output form as it was
    std::string reason;
};

// A named set of bindings from input UIDs to outputs, at most one output per UID.
//
// Serialized form (stored in the settings and written as JSON into mapping files):
//   {"name": name, "entries": {UID: output form, ...}}
class GXMapping {
public:
    using Entries = std::map<std::string, std::shared_ptr<GXOutput>, std::less<>>;

    // Named by the localized text "Untitled", with no entries.
    GXMapping();
    explicit GXMapping(std::string name) : name_(std::move(name)) {}

    // As the default, then named by `name` when it is a string.
    static std::shared_ptr<GXMapping> initWithName(const nlohmann::json& name);
    // Rebuilds a mapping from its serialized form. A name that is missing or not a string
    // gives "Untitled"; entries whose output cannot be rebuilt are dropped.
    // With `dropped`, each entry left out is added there with its reason.
    static std::shared_ptr<GXMapping> initWithSerialization(
        const nlohmann::json& form, std::vector<DroppedMappingEntry>* dropped = nullptr);
    // Reads a mapping file. On failure answers the reason: the reading or parsing error for
    // a file that cannot be read or is not JSON text (domain kMappingFileJSONErrorDomain), or
    // the "invalid mapping file" error (domain "Garvish", code 0) for JSON that is not a
    // mapping. With `dropped`, each entry left out is added there with its reason.
    static Result<std::shared_ptr<GXMapping>> mappingWithContentsOfURL(
        const std::filesystem::path& path, std::vector<DroppedMappingEntry>* dropped = nullptr);
    // The same for the contents of a mapping file already in memory (dropped or pasted data).
    static Result<std::shared_ptr<GXMapping>> mappingWithData(
        std::string_view data, std::vector<DroppedMappingEntry>* dropped = nullptr);

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    std::size_t count() const { return entries_.size(); }
    const Entries& entries() const { return entries_; }

    // Keyed access by input UID.
    std::shared_ptr<GXOutput> outputForUID(std::string_view uid) const;
    // Binds `output` to `uid`, replacing an earlier binding; no output removes the binding.
    void setOutputForUID(std::shared_ptr<GXOutput> output, std::string_view uid);

    // Keyed access by input node (anything with a `uid()`); no node answers nothing.
    template <InputWithUID Node>
    std::shared_ptr<GXOutput> objectForKeyedSubscript(const Node* node) const {
        return node ? outputForUID(node->uid()) : nullptr;
    }
    template <InputWithUID Node>
    std::shared_ptr<GXOutput> objectForKeyedSubscript(const std::shared_ptr<Node>& node) const {
        return objectForKeyedSubscript(node.get());
    }
    // With no node nothing happens.
    template <InputWithUID Node>
    void setObjectForKeyedSubscript(std::shared_ptr<GXOutput> output, const Node* node) {
        if (node) setOutputForUID(std::move(output), node->uid());
    }
    template <InputWithUID Node>
    void setObjectForKeyedSubscript(std::shared_ptr<GXOutput> output,
                                    const std::shared_ptr<Node>& node) {
        setObjectForKeyedSubscript(std::move(output), node.get());
    }

    // The serialized form; entries whose output has no form are left out.
    nlohmann::json serialize() const;

    // Writes the mapping as pretty-printed JSON, atomically: on failure the file that was
    // there is intact, nothing half-written is left behind, and the error is answered.
    Result<void> writeToURL(const std::filesystem::path& path) const;

    // True when some UID is bound in both mappings to outputs that are not equal.
    bool hasConflictWith(const GXMapping& other) const;

    // Binds every entry of `other` here too, the very same output objects, replacing this
    // mapping's entries for the same UIDs.
    void mergeEntriesFrom(const GXMapping* other);

    // Hands the whole mapping list to every output, so that outputs can resolve references to
    // other mappings.
    void postLoadProcess(const std::vector<std::shared_ptr<GXMapping>>& mappings);

private:
    std::string name_;
    Entries entries_;
};

// The domain of errors for mapping files that cannot be read as JSON text.
inline constexpr const char* kMappingFileJSONErrorDomain = "Garvish.JSON";
// The domain and code of the "invalid mapping file" error.
inline constexpr const char* kGarvishErrorDomain = "Garvish";
inline constexpr int kInvalidMappingFileCode = 0;

// Limits on what a mapping file may hold, so that a hostile file is refused with an error
// instead of exhausting memory or the stack.
inline constexpr std::size_t kMaxMappingFileBytes = 4 * 1024 * 1024;
inline constexpr std::size_t kMaxMappingFileDepth = kMaxJsonDepth;

}  // namespace garvish
