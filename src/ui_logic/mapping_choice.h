#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mapping/mapping.h"
#include "mapping/output_mapping.h"

namespace garvish {

// A pop-up of the list's mappings from which an output's target is chosen (a switch, a
// layer, a side of a tap or hold). The items hold the mappings themselves: identity, not
// names, finds them again after the list is renamed or reordered. A loaded target that is
// not an item is named instead, until the user picks one.
class MappingChoice {
public:
    // Keeps the selection on the same mapping; none when it left the list.
    void listDidChange(const std::vector<std::shared_ptr<GXMapping>>& mappings);
    // Selects the item; false (and nothing changes) for an index outside the pop-up.
    bool choose(std::int64_t index);
    // No item, and no unknown target.
    void clear();
    // Selects the output's target, or names it when it is not an item.
    void show(const GXMappingTargetOutput& output);

    std::vector<std::string> titles() const;
    std::int64_t selectedIndex() const { return selected_; }
    bool unknownVisible() const { return unknownVisible_; }
    void hideUnknown() { unknownVisible_ = false; }
    const std::string& unknownTitle() const { return unknownTitle_; }

    // A new output of kind T whose target is `target`, or, with no target and an unknown
    // one shown, the unknown one by name, so that it is not lost; else none.
    template <class T>
    std::shared_ptr<GXOutput> makeOutput(const std::shared_ptr<GXMapping>& target) const {
        if (!target && !unknownVisible_) return nullptr;
        auto output = std::make_shared<T>();
        if (target)
            output->setMapping(target);
        else
            output->setMappingName(unknownTitle_);
        return output;
    }

private:
    std::vector<std::shared_ptr<GXMapping>> items_;
    std::int64_t selected_ = -1;
    bool unknownVisible_ = false;
    std::string unknownTitle_;
};

}  // namespace garvish
