#include "input/input_tree_text.h"

#include "foundation/format.h"

namespace garvish {
namespace {

void appendNode(const GXInputPathElement& node, std::string& out) {
    out += node.uid();
    out += '\t';
    out += node.name();
    out += '\n';
    if (const auto& children = node.children()) {
        for (const auto& child : *children) appendNode(*child, out);
    }
}

}  // namespace

std::string describeInputTree(const GXDevice& device) {
    std::string out;
    appendNode(device, out);
    return out;
}

std::string describeElements(const HIDDevice& device) {
    std::string out;
    for (const HIDElement& e : device.elements()) {
        out += formatString(
            "%u %u %u %u %lld %lld %lld %lld %u %u %u\n", e.cookie, static_cast<unsigned>(e.type),
            e.usagePage, e.usage, static_cast<long long>(e.logicalMin),
            static_cast<long long>(e.logicalMax), static_cast<long long>(e.physicalMin),
            static_cast<long long>(e.physicalMax), e.reportId, e.reportBitOffset, e.reportBitSize);
    }
    return out;
}

}  // namespace garvish
