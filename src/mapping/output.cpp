/*
 * Rebuilds outputs from JSON by their "type", compares and hashes them by that same form, and
 * keeps the running state that turns changes into trigger and untrigger calls. The first
 * registered kind with a matching code decides alone whether a form is accepted. The defaults for
 * triggering, updating and post-load work do nothing, so a kind overrides just what it needs.
 */
#include "mapping/output.h"

#include <cmath>
#include <functional>

#include "mapping/output_registry.h"

namespace garvish {

namespace {

// The result depends on the order of the calls, so [1,2] and [2,1] go through different steps.
std::size_t combine(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace

std::size_t hashOfJsonValue(const nlohmann::json& value) {
    using Type = nlohmann::json::value_t;
    switch (value.type()) {
        case Type::object: {
            // The first argument is a tag for the JSON type, which keeps an empty object apart
            // from an empty array. Members are visited in key order, so the order in which they
            // were inserted does not matter.
            std::size_t seed = combine(1, value.size());
            for (const auto& [key, member] : value.items())
                seed =
                    combine(seed, combine(std::hash<std::string>{}(key), hashOfJsonValue(member)));
            return seed;
        }
        case Type::array: {
            std::size_t seed = combine(2, value.size());
            for (const auto& element : value) seed = combine(seed, hashOfJsonValue(element));
            return seed;
        }
        case Type::string:
            return combine(3, std::hash<std::string>{}(value.get_ref<const std::string&>()));
        case Type::boolean:
            return combine(4, value.get<bool>() ? 1 : 0);
        case Type::number_integer:
        case Type::number_unsigned:
        case Type::number_float: {
            // Numbers that compare equal across their three JSON types hash by the same
            // double; +0 and -0 compare equal, so they are folded together.
            double number = value.get<double>();
            if (number == 0) number = 0;
            // Large integers may share a double: 9007199254740992 and 9007199254740993 hash alike
            // though they are unequal. That is only a collision, which equality settles.
            return combine(5, std::hash<double>{}(number));
        }
        case Type::null:
        case Type::binary:
        case Type::discarded:
            break;
    }
    return 0;
}

std::shared_ptr<GXOutput> GXOutput::outputWithSerialization(const nlohmann::json& form) {
    if (!form.is_object()) return nullptr;
    const auto type = form.find("type");
    if (type == form.end() || !type->is_string()) return nullptr;
    const auto& code = type->get_ref<const std::string&>();
    for (const GXOutputKind& kind : registeredOutputKinds()) {
        if (kind.serializationCode == code) return kind.outputWithSerialization(form);
    }
    return nullptr;
}

std::string GXOutput::refusalOfSerialization(const nlohmann::json& form) {
    if (!form.is_object()) return "the output is not a JSON object";
    const auto type = form.find("type");
    if (type == form.end() || !type->is_string()) return "the output has no \"type\" text";
    const auto& code = type->get_ref<const std::string&>();
    // Meant for a form that outputWithSerialization has refused: the checks run in the same order,
    // and a matching kind yields a reason without trying to build the output.
    for (const GXOutputKind& kind : registeredOutputKinds()) {
        if (kind.serializationCode != code) continue;
        // A kind may have no explanation function, or one that answers an empty text; both end in
        // the general sentence below.
        if (kind.refusalOfForm) {
            std::string why = kind.refusalOfForm(form);
            if (!why.empty()) return why;
        }
        return "a member is not usable in a \"" + code + "\" output";
    }
    return "no output has the type " + nlohmann::json(code).dump();
}

bool GXOutput::isEqual(const GXOutput& other) const {
    const auto mine = serialize();
    // Without a form an output is not even equal to itself.
    if (!mine) return false;
    const auto theirs = other.serialize();
    return theirs && *mine == *theirs;
}

std::size_t GXOutput::hash() const {
    const auto form = serialize();
    return form ? hashOfJsonValue(*form) : 0;
}

bool GXOutput::update(GXOutputEngine&) { return false; }

void GXOutput::trigger(GXOutputEngine&) {}
void GXOutput::untrigger(GXOutputEngine&) {}

void GXOutput::setRunning(bool running, GXOutputEngine& engine) {
    if (running == running_) return;
    // Stored before the call, so a trigger() that sets the same state again returns at once
    // instead of recursing.
    running_ = running;
    if (running)
        trigger(engine);
    else
        untrigger(engine);
}

void GXOutput::release(GXOutputEngine& engine) {
    if (!running_ && magnitude_ == 0) return;
    // Magnitude first, as for any value: a continuous output then leaves the frame list at
    // its next frame instead of moving on by itself.
    magnitude_ = 0;
    // Reaches untrigger() only if the output was running; one with just a magnitude left, say 0.3,
    // has that cleared and nothing more.
    setRunning(false, engine);
}

void GXOutput::postLoadProcess(const std::vector<std::shared_ptr<GXMapping>>&) {}

}  // namespace garvish
