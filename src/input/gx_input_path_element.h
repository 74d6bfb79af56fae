#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace garvish {

// One node of a device's input tree: the device, an input or a sub-input. The tree is owned
// from the root down; a node knows its parent only weakly. Nodes are always held by
// std::shared_ptr (build them with the classes' create functions).
class GXInputPathElement : public std::enable_shared_from_this<GXInputPathElement> {
public:
    using Children = std::vector<std::shared_ptr<GXInputPathElement>>;

    // initWithName:eid:parent:. `eid` is none for a device.
    GXInputPathElement(std::string name, std::optional<std::string> eid,
                       std::weak_ptr<GXInputPathElement> parent);
    virtual ~GXInputPathElement() = default;

    GXInputPathElement(const GXInputPathElement&) = delete;
    GXInputPathElement& operator=(const GXInputPathElement&) = delete;

    // Another path element with the same UID.
    virtual bool isEqual(const GXInputPathElement& other) const;
    // The hash of the UID; consistent with isEqual.
    std::size_t hash() const;

    // The parent's UID, "~" and this node's eid.
    virtual std::string uid() const;
    // The same UID, built once and kept: the engine looks a node's binding up for every HID
    // value, and that must not build a string each time. Whatever changes a UID (a new
    // parent, a device's new index) calls forgetCachedUID().
    const std::string& cachedUID() const;
    // Forgets the kept UID of this node and of every node below it.
    void forgetCachedUID();

    // This node when `uid` is its UID; otherwise, when `uid` begins with this node's UID, the
    // first answer of the children; otherwise none.
    std::shared_ptr<GXInputPathElement> elementForUID(std::string_view uid);

    std::shared_ptr<GXInputPathElement> parent() const { return parent_.lock(); }
    void setParent(std::weak_ptr<GXInputPathElement> parent) {
        parent_ = std::move(parent);
        forgetCachedUID();
    }

    virtual std::string name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // None (not an empty list) for a node without children.
    const std::optional<Children>& children() const { return children_; }
    void setChildren(std::optional<Children> children) { children_ = std::move(children); }

    const std::optional<std::string>& eid() const { return eid_; }

private:
    std::string name_;
    std::optional<std::string> eid_;
    std::weak_ptr<GXInputPathElement> parent_;
    std::optional<Children> children_;
    mutable std::optional<std::string> cachedUID_;
};

}  // namespace garvish
