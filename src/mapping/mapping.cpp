/*
 * Turns JSON text, from a file or from memory, into mappings of input UIDs to outputs, and writes
 * mappings back. A load goes through stages: bytes are read under a size limit, parsed under a
 * depth limit, checked for a string name and an object of entries, then rebuilt entry by entry
 * through GXOutput. Trouble with the whole text comes back as an error, while an entry that cannot
 * be rebuilt is skipped and, if asked, reported. A null output is never stored, and the loops over
 * the entries rely on that.
 */
#include "mapping/mapping.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "foundation/atomic_file.h"
#include "foundation/format.h"
#include "foundation/json_limits.h"
#include "foundation/localized_strings.h"
#include "foundation/log.h"
#include "foundation/utf8.h"

namespace garvish {

namespace {

Error jsonError(int code, std::string description) {
    return Error::errorWithDomainCodeDescription(kMappingFileJSONErrorDomain, code,
                                                 std::move(description));
}

// The parser's message without its "[json.exception.parse_error.101] " prefix. The message
// quotes the bytes last read, which may be the very bytes that are not UTF-8; those are
// shown as <XX> so that the description is always valid text.
std::string parserMessage(const nlohmann::json::exception& e) {
    std::string_view message = e.what();
    if (!message.empty() && message.front() == '[') {
        const auto end = message.find("] ");
        if (end != std::string_view::npos) message.remove_prefix(end + 2);
    }
    return validUTF8(message, [](unsigned char byte) { return formatString("<%02X>", byte); });
}

// Parses `text` as JSON text whose top level is an object or an array, within the depth
// limit. Invalid UTF-8 anywhere is a syntax error of the parser.
Result<nlohmann::json> parseJsonText(std::string_view text) {
    nlohmann::json value;
    try {
        value = parseJsonWithinDepth(text, kMaxMappingFileDepth);
    } catch (const nlohmann::json::exception& e) {
        // Syntax errors, and numbers too large for a double (out_of_range 406).
        return jsonError(e.id, parserMessage(e));
    } catch (const JsonNestedTooDeeply&) {
        return jsonError(2, "JSON text is nested deeper than " +
                                std::to_string(kMaxMappingFileDepth) + " levels");
    }
    // A bare value such as 42 parses without an exception and is refused here with code 1. Code 2
    // above means too deep; other codes are the parser's own exception ids.
    if (!value.is_object() && !value.is_array())
        return jsonError(1, "JSON text did not start with an array or an object");
    return value;
}

}  // namespace

GXMapping::GXMapping() : name_(localizedString("Untitled")) {}

std::shared_ptr<GXMapping> GXMapping::initWithName(const nlohmann::json& name) {
    auto mapping = std::make_shared<GXMapping>();
    // An empty string still counts as a name; only a value of another JSON type leaves the
    // default.
    if (name.is_string()) mapping->name_ = name.get<std::string>();
    return mapping;
}

std::shared_ptr<GXMapping> GXMapping::initWithSerialization(
    const nlohmann::json& form, std::vector<DroppedMappingEntry>* dropped) {
    const bool isObject = form.is_object();
    // On a const value operator[] requires the key to exist, so contains() has to be asked first.
    // A form without a name passes null, which initWithName does not take as a name.
    auto mapping =
        initWithName(isObject && form.contains("name") ? form["name"] : nlohmann::json());
    if (!isObject) return mapping;
    const auto entries = form.find("entries");
    if (entries == form.end() || !entries->is_object()) return mapping;
    for (const auto& [uid, outputForm] : entries->items()) {
        // Null means the output was refused. The loop goes on, so one unusable entry does not cost
        // the rest of the mapping, and the reason is worked out only when the caller passed a
        // list.
        if (auto output = GXOutput::outputWithSerialization(outputForm))
            mapping->entries_[uid] = std::move(output);
        else if (dropped)
            dropped->push_back({uid, outputForm, GXOutput::refusalOfSerialization(outputForm)});
    }
    return mapping;
}

Result<std::shared_ptr<GXMapping>> GXMapping::mappingWithContentsOfURL(
    const std::filesystem::path& path, std::vector<DroppedMappingEntry>* dropped) {
    // The size limit is given to the read as well, because the check in mappingWithData comes only
    // once the bytes are in memory.
    const Result<std::string> file = readWholeFile(path, kMaxMappingFileBytes);
    if (!file) return file.error();
    return mappingWithData(*file, dropped);
}

Result<std::shared_ptr<GXMapping>> GXMapping::mappingWithData(
    std::string_view data, std::vector<DroppedMappingEntry>* dropped) {
    // Tested before any parsing: 4194304 bytes are still accepted, one more gives EFBIG.
    if (data.size() > kMaxMappingFileBytes) {
        return Error::errorWithDomainCodeDescription(
            kPosixErrorDomain, EFBIG,
            "mapping data is larger than " + std::to_string(kMaxMappingFileBytes) + " bytes");
    }
    const Result<nlohmann::json> value = parseJsonText(data);
    if (!value) return value.error();
    // For a top-level array both iterators are end(), so the first test below refuses it before
    // either one is dereferenced.
    const auto name = value->is_object() ? value->find("name") : value->end();
    const auto entries = value->is_object() ? value->find("entries") : value->end();
    if (name == value->end() || !name->is_string() || entries == value->end() ||
        !entries->is_object()) {
        return Error::errorWithDomainCodeDescription(kGarvishErrorDomain, kInvalidMappingFileCode,
                                                     localizedString("invalid mapping file"));
    }
    return initWithSerialization(*value, dropped);
}

std::shared_ptr<GXOutput> GXMapping::outputForUID(std::string_view uid) const {
    const auto it = entries_.find(uid);
    return it == entries_.end() ? nullptr : it->second;
}

void GXMapping::setOutputForUID(std::shared_ptr<GXOutput> output, std::string_view uid) {
    if (!output) {
        // Erasing through the iterator avoids building a std::string key, and a UID that is not
        // bound is simply left alone.
        if (const auto it = entries_.find(uid); it != entries_.end()) entries_.erase(it);
        return;
    }
    entries_.insert_or_assign(std::string(uid), std::move(output));
}

nlohmann::json GXMapping::serialize() const {
    nlohmann::json entries = nlohmann::json::object();
    for (const auto& [uid, output] : entries_) {
        // An output without a form is skipped, so the written object can hold fewer entries than
        // count() tells.
        if (auto form = output->serialize()) entries[uid] = std::move(*form);
    }
    return nlohmann::json{{"name", name_}, {"entries", std::move(entries)}};
}

Result<void> GXMapping::writeToURL(const std::filesystem::path& path) const {
    std::string text;
    try {
        // The whole text is built before the path is touched, so a failing dump returns without
        // starting a write.
        text = serialize().dump(4) + "\n";
    } catch (const nlohmann::json::exception& e) {
        // A name or UID that is not valid UTF-8 cannot be written as JSON text.
        return jsonError(e.id, parserMessage(e));
    }
    return writeFileAtomically(path, text);
}

// Gives the same answer whichever mapping is asked, so the roles can be swapped for speed: with
// 200 entries here and 3 there, only 3 lookups are made. The swapped call cannot swap again, since
// its own count is then the smaller one.
bool GXMapping::hasConflictWith(const GXMapping& other) const {
    // Walk the smaller mapping; with equal counts, this one.
    if (other.count() < count()) return other.hasConflictWith(*this);
    for (const auto& [uid, output] : entries_) {
        const auto theirs = other.outputForUID(uid);
        if (theirs && !output->isEqual(*theirs)) return true;
    }
    return false;
}

void GXMapping::mergeEntriesFrom(const GXMapping* other) {
    if (!other || other == this) return;
    // Only the pointers are copied, so afterwards both mappings share each output's state,
    // including whether it is running.
    for (const auto& [uid, output] : other->entries_) entries_.insert_or_assign(uid, output);
}

void GXMapping::postLoadProcess(const std::vector<std::shared_ptr<GXMapping>>& mappings) {
    // Copy first: resolving an output must not see the entries change under it.
    std::vector<std::shared_ptr<GXOutput>> outputs;
    outputs.reserve(entries_.size());
    for (const auto& entry : entries_) outputs.push_back(entry.second);
    for (const auto& output : outputs) output->postLoadProcess(mappings);
}

}  // namespace garvish
