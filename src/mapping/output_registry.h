#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

namespace garvish {

class GXOutput;

// One kind of output the registry can rebuild: its code (the "type" of its serialized form)
// and the builder that makes an object of the kind from a form without looking at "type".
struct GXOutputKind {
    std::string_view serializationCode;
    std::shared_ptr<GXOutput> (*outputWithSerialization)(const nlohmann::json& form);
    // Why a form of the kind is refused, in words, where the kind can say more than that a
    // member is unusable; none, or an empty answer: it cannot.
    std::string (*refusalOfForm)(const nlohmann::json& form) = nullptr;
};

// Makes the registry entry of a kind class that has the static members `serializationCode()`
// and `outputWithSerialization(form)`.
template <class Kind>
constexpr GXOutputKind outputKind() {
    if constexpr (requires(const nlohmann::json& form) { Kind::refusalOfForm(form); })
        return GXOutputKind{Kind::serializationCode(), &Kind::outputWithSerialization,
                            &Kind::refusalOfForm};
    else
        return GXOutputKind{Kind::serializationCode(), &Kind::outputWithSerialization};
}

// Every kind, in the order the registry tries them. Adding a kind is one entry in
// output_registry.cpp.
std::span<const GXOutputKind> registeredOutputKinds();

}  // namespace garvish
