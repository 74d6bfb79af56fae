// The typed changes of the mapping list, as a list view follows them: each edit is announced
// before and after it takes effect, with the positions a model needs to move its rows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/gx_mapping_list.h"
#include "engine_test_support.h"
#include "foundation/format.h"
#include "mapping/output_key_press.h"

namespace garvish {
namespace {

using namespace enginetest;
using Lines = std::vector<std::string>;

// The switch has no default label, which lets a compiler warn when a new kind is not handled. The
// final return covers values outside the enumeration.
const char* kindName(GXMappingListChange::Kind kind) {
    switch (kind) {
        case GXMappingListChange::Kind::Insert:
            return "insert";
        case GXMappingListChange::Kind::Remove:
            return "remove";
        case GXMappingListChange::Kind::Move:
            return "move";
        case GXMappingListChange::Kind::Reset:
            return "reset";
        case GXMappingListChange::Kind::Rename:
            return "rename";
        case GXMappingListChange::Kind::Merge:
            return "merge";
        case GXMappingListChange::Kind::Current:
            return "current";
        case GXMappingListChange::Kind::Binding:
            return "binding";
    }
    return "?";
}

// Writes each change as "will|did KIND index[>destination] name[<previous]", and the list as
// it stands at each announcement, so that the order of "before" and "after" is checked too.
class RecordingListener final : public GXMappingListListener {
public:
    // Keeps a reference, so the list must outlive the listener.
    explicit RecordingListener(const GXMappingList& list) : list_(list) {}
    void mappingListWillChange(const GXMappingListChange& change) override {
        record("will", change);
    }
    void mappingListDidChange(const GXMappingListChange& change) override { record("did", change); }
    Lines lines;

private:
    // Moving C from 2 to 0 in A, B, C gives "will move 2>0 C [ABC]" and then "did move 2>0 C
    // [CAB]". The names are read at the moment of the announcement, which is why a rename shows
    // the old name first and the new one second.
    void record(const char* when, const GXMappingListChange& change) {
        std::string line = formatString("%s %s", when, kindName(change.kind));
        // Positions that do not apply hold kMappingNotFound and are left out, so a reset prints
        // neither an index nor a destination.
        if (change.index != kMappingNotFound)
            line += formatString(" %lld", (long long)change.index);
        if (change.destination != kMappingNotFound)
            line += formatString(">%lld", (long long)change.destination);
        if (change.mapping) line += " " + change.mapping->name();
        if (change.previous) line += "<" + change.previous->name();
        // Only binding changes carry a uid. A change without an output is a removal and ends in
        // "=none"; otherwise the key code follows the equals sign.
        if (!change.uid.empty()) line += " ~" + change.uid + (change.output ? "=" : "=none");
        // The key code is read from the serialized form, with -1 for an output that has no "key"
        // entry.
        if (change.output) line += std::to_string(change.output->serialize()->value("key", -1));
        std::string names;
        // Names are joined without a separator, so the cases use single letters to keep the order
        // readable.
        for (const auto& mapping : list_.mappings()) names += mapping->name();
        lines.push_back(line + " [" + names + "]");
    }
    const GXMappingList& list_;
};

// Each edit starts from A, B, C with B current. An empty expected list means that the edit must
// stay silent.
struct ChangeCase {
    const char* what;
    std::function<void(GXMappingList&)> edit;
    Lines expected;
};

TEST(MappingListChanges, AreAnnouncedBeforeAndAfterWithTheirPositions) {
    const std::vector<ChangeCase> cases = {
        {"insert",
         [](GXMappingList& list) {
             // Position 1 is where D ends up, and B and C move down by one.
             list.insertMappingAtIndex(std::make_shared<GXMapping>("D"), 1);
         },
         {"will insert 1 D [ABC]", "did insert 1 D [ADBC]"}},
        {"move up",
         [](GXMappingList& list) { list.moveMoveMappingFromIndex(2, 0); },
         {"will move 2>0 C [ABC]", "did move 2>0 C [CAB]"}},
        {"move down",
         [](GXMappingList& list) { list.moveMoveMappingFromIndex(0, 2); },
         {"will move 0>2 A [ABC]", "did move 0>2 A [BCA]"}},
        {"remove the current mapping",
         [](GXMappingList& list) { list.removeMappingAtIndex(1); },
         {"will remove 1 B [ABC]", "did remove 1 B [AC]", "will current 1 C<B [AC]",
          "did current 1 C<B [AC]"}},
        {"remove another mapping",
         [](GXMappingList& list) { list.removeMappingAtIndex(2); },
         {"will remove 2 C [ABC]", "did remove 2 C [AB]"}},
        {"rename",
         [](GXMappingList& list) { list.renameMappingTo(list.mappings()[0], "Z"); },
         {"will rename 0 A [ABC]", "did rename 0 Z [ZBC]"}},
        {"choose by hand",
         [](GXMappingList& list) { list.activateMapping(list.mappings()[2]); },
         {"will current 2 C<B [ABC]", "did current 2 C<B [ABC]"}},
        {"automatic switching to the application's mapping",
         [](GXMappingList& list) {
             // The third field is the application's name. It equals the name of mapping C, so C is
             // chosen although the user never picked it.
             list.activateMappingForProcess({7, std::nullopt, "C", std::nullopt, std::nullopt});
         },
         {"will current 2 C<B [ABC]", "did current 2 C<B [ABC]"}},
        {"automatic switching back to the mapping chosen by hand",
         [](GXMappingList& list) {
             list.activateMappingForProcess({7, std::nullopt, "C", std::nullopt, std::nullopt});
             // No mapping is called "Other", so the list goes back to B, which is still the manual
             // mapping from the stored selection.
             list.activateMappingForProcess({8, std::nullopt, "Other", std::nullopt, std::nullopt});
         },
         {"will current 2 C<B [ABC]", "did current 2 C<B [ABC]", "will current 1 B<C [ABC]",
          "did current 1 B<C [ABC]"}},
        {"bind an input of a mapping that is not in effect",
         [](GXMappingList& list) {
             // B is in effect and C is edited: the change carries C's position and no change of
             // the current mapping follows.
             list.setOutputForUIDInMapping(std::make_shared<GXOutputKeyPress>(7), "1:2:1~Button 1",
                                           list.mappings()[2]);
         },
         {"will binding 2 C ~1:2:1~Button 1=7 [ABC]", "did binding 2 C ~1:2:1~Button 1=7 [ABC]"}},
        {"remove a binding of the mapping in effect",
         [](GXMappingList& list) {
             // A null output removes the binding. The removal is announced even though nothing was
             // bound to this input.
             list.setOutputForUIDInMapping(nullptr, "1:2:1~Button 1", list.mappings()[1]);
         },
         {"will binding 1 B ~1:2:1~Button 1=none [ABC]",
          "did binding 1 B ~1:2:1~Button 1=none [ABC]"}},
        {"a binding of no mapping announces nothing",
         [](GXMappingList& list) {
             list.setOutputForUIDInMapping(std::make_shared<GXOutputKeyPress>(7), "1:2:1~Button 1",
                                           nullptr);
         },
         {}},
        {"refused edits announce nothing",
         [](GXMappingList& list) {
             // With three mappings the valid positions are 0 to 2, so 3 is no source for a move.
             // Likewise -1 names nothing to remove, and 4 lies beyond the end for an insertion.
             list.moveMoveMappingFromIndex(3, 0);
             list.removeMappingAtIndex(-1);
             list.insertMappingAtIndex(std::make_shared<GXMapping>("D"), 4);
             list.activateMapping(list.mappings()[1]);  // already current
         },
         {}},
    };
    for (const auto& c : cases) {
        // A new engine for each case keeps one edit from changing the starting list of the next.
        EngineFixture f;
        GXMappingList& list = f.engine->mappingList();
        f.defaults->setObjectForKey(kMappingsDefaultsKey,
                                    nlohmann::json::array({{{"name", "A"}, {"entries", {}}},
                                                           {{"name", "B"}, {"entries", {}}},
                                                           {{"name", "C"}, {"entries", {}}}}));
        f.defaults->setObjectForKey(kSelectedDefaultsKey, 1);
        list.load();
        // Registered after the load, so the announcements of the load itself do not appear among
        // the recorded lines.
        auto listener = std::make_shared<RecordingListener>(list);
        list.addListener(listener);
        c.edit(list);
        EXPECT_EQ(listener->lines, c.expected) << c.what;
    }
}

TEST(MappingListChanges, LoadingReplacesTheWholeListBeforeChoosingTheSelection) {
    EngineFixture f;
    GXMappingList& list = f.engine->mappingList();
    // Registered before the load this time, because the load is what is being recorded.
    auto listener = std::make_shared<RecordingListener>(list);
    list.addListener(listener);
    f.defaults->setObjectForKey(kMappingsDefaultsKey,
                                nlohmann::json::array({{{"name", "A"}, {"entries", {}}},
                                                       {{"name", "B"}, {"entries", {}}}}));
    f.defaults->setObjectForKey(kSelectedDefaultsKey, 1);
    list.load();
    // The reset is complete before the selection changes, so index 1 already refers to the new
    // list. The previous mapping has left the list by then, yet the change still holds it and its
    // name can be read.
    EXPECT_EQ(listener->lines,
              (Lines{"will reset [(default)]", "did reset [AB]", "will current 1 B<(default) [AB]",
                     "did current 1 B<(default) [AB]"}));
}

TEST(MappingListChanges, AListenerThatIsGoneIsNotTold) {
    EngineFixture f;
    GXMappingList& list = f.engine->mappingList();
    auto kept = std::make_shared<RecordingListener>(list);
    auto gone = std::make_shared<RecordingListener>(list);
    list.addListener(kept);
    list.addListener(gone);
    // Registering does not keep a listener alive: whoever created it owns it, and letting it go is
    // enough to end the announcements.
    gone.reset();
    list.addMapping(std::make_shared<GXMapping>("X"));
    // One edit gives two lines, the announcement before it and the one after. The listener that
    // has gone must not keep the remaining one from being told.
    EXPECT_EQ(kept->lines.size(), 2u);
}

}  // namespace
}  // namespace garvish
