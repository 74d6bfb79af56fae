#pragma once

#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace garvish {

class GXMapping;
class GXOutputEngine;

// The action bound to one input of a mapping. The engine drives every output through this
// base: it sets `magnitude`, then `running`; a change of `running` triggers or releases the
// action once per engagement. Continuous outputs are also updated once per display frame.
//
// An output's serialized form is a JSON object holding "type" (the kind code) and the kind's
// own members; two outputs are equal exactly when their serialized forms are.
class GXOutput {
public:
    virtual ~GXOutput() = default;

    // The serialized form, or nothing for an output that cannot be written (it is then left
    // out of its mapping's file).
    virtual std::optional<nlohmann::json> serialize() const = 0;

    // Rebuilds an output of the right kind from its serialized form, or nothing when `form`
    // is not an object, its "type" is missing, not a string or names no kind, or a member of
    // the kind is unusable. The kinds are tried in the registry's fixed order.
    static std::shared_ptr<GXOutput> outputWithSerialization(const nlohmann::json& form);
    // Why outputWithSerialization refuses `form`, in words for the user.
    static std::string refusalOfSerialization(const nlohmann::json& form);

    // Equal serialized forms (numbers compare by value). Without a form, equal to nothing.
    bool isEqual(const GXOutput& other) const;
    // Derived from the serialized form; 0 without one. Equal outputs hash equally.
    std::size_t hash() const;

    // Engage and release the action; `engine` is the engine that drives the output.
    virtual void trigger(GXOutputEngine& engine);
    virtual void untrigger(GXOutputEngine& engine);

    // One display frame of a continuous output; false asks the engine to drop the output from
    // its frame list.
    virtual bool update(GXOutputEngine& engine);
    virtual bool isContinuous() const { return false; }
    // Whether the output now holds a layer (a mapping in effect while it is engaged): it then
    // keeps its input across the changes of the mapping in effect that it causes.
    virtual bool holdsLayer() const { return false; }

    bool running() const { return running_; }
    // Stores a changed state and then triggers (true) or releases (false); the same state
    // again does nothing.
    void setRunning(bool running, GXOutputEngine& engine);
    // Lets go of the output when its input is lost rather than released (the mapping in
    // effect changed, the pad went, the engine stops): what it holds goes up, its magnitude
    // to 0, and nothing that only a release would send is sent.
    virtual void release(GXOutputEngine& engine);

    float magnitude() const { return magnitude_; }
    void setMagnitude(float magnitude) { magnitude_ = magnitude; }

    // Called with every mapping of the list after it was loaded or changed, so that an
    // output can resolve references to other mappings.
    virtual void postLoadProcess(const std::vector<std::shared_ptr<GXMapping>>& mappings);

protected:
    GXOutput() = default;

private:
    bool running_ = false;
    float magnitude_ = 0;
};

// Equality and hashing by serialized form, so that outputs can key hashed containers.
struct GXOutputEqual {
    bool operator()(const std::shared_ptr<GXOutput>& a, const std::shared_ptr<GXOutput>& b) const {
        return a && b && a->isEqual(*b);
    }
};
struct GXOutputHash {
    std::size_t operator()(const std::shared_ptr<GXOutput>& output) const {
        return output ? output->hash() : 0;
    }
};

// A hash of a JSON value under which values that compare equal (1, 1u and 1.0 among them)
// hash equally.
std::size_t hashOfJsonValue(const nlohmann::json& value);

}  // namespace garvish
