/*
 * Gives the nodes of an input tree their identity: a UID joined from the root down, on which
 * equality, hashing and lookup rest. A kept copy avoids rebuilding it, and has to be forgotten
 * whenever a part of the path changes.
 */
#include "input/gx_input_path_element.h"

#include <functional>

namespace garvish {

GXInputPathElement::GXInputPathElement(std::string name, std::optional<std::string> eid,
                                       std::weak_ptr<GXInputPathElement> parent)
    : name_(std::move(name)), eid_(std::move(eid)), parent_(std::move(parent)) {}

bool GXInputPathElement::isEqual(const GXInputPathElement& other) const {
    return uid() == other.uid();
}

std::size_t GXInputPathElement::hash() const { return std::hash<std::string>{}(uid()); }

std::string GXInputPathElement::uid() const {
    const std::string eid = eid_.value_or(std::string());
    // Under a parent with the UID "P", the eid "Low" gives "P~Low". A node whose parent is gone
    // answers like a root.
    if (auto parent = parent_.lock()) return parent->uid() + "~" + eid;
    return eid;
}

const std::string& GXInputPathElement::cachedUID() const {
    if (!cachedUID_) cachedUID_ = uid();
    return *cachedUID_;
}

void GXInputPathElement::forgetCachedUID() {
    cachedUID_.reset();
    if (!children_) return;
    // The UIDs below contain this node's UID, so they go stale together with it.
    for (const auto& child : *children_) child->forgetCachedUID();
}

std::shared_ptr<GXInputPathElement> GXInputPathElement::elementForUID(std::string_view wanted) {
    const std::string own = uid();
    if (wanted == own) return shared_from_this();
    // A string prefix is enough to descend: only an exact match answers.
    if (!wanted.starts_with(own) || !children_) return nullptr;
    // A prefix can mislead: "P~Button 12" also begins with "P~Button 1", so a child that finds
    // nothing must not end the search.
    for (const auto& child : *children_) {
        if (auto found = child->elementForUID(wanted)) return found;
    }
    return nullptr;
}

}  // namespace garvish
