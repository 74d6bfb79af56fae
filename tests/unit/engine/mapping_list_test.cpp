/*
 * Checks how the mapping list is loaded from the user defaults, edited, saved and announced, and
 * how it chooses the mapping in effect. Most tests store a list, load it through the engine and
 * clear the recorder, then compare the live list, the stored list and the notifications after each
 * edit. Two choices are kept apart throughout: the current mapping, which automatic switching may
 * change, and the manual mapping, which it leaves alone and falls back to. The order of
 * notifications is part of what is checked: loading or removing the current mapping announces the
 * mapping before the list, renaming or merging into it the other way round.
 */
#include <gtest/gtest.h>

#include "engine/gx_input_controller.h"
#include "engine_test_support.h"
#include "foundation/localized_strings.h"
#include "mapping/output_key_press.h"

namespace garvish {
namespace {

using namespace enginetest;
using Names = std::vector<std::string>;

// Builds the stored shape that load reads: an array of objects, each with a name and its entries,
// here without bindings.
nlohmann::json storedList(const Names& names) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& name : names)
        list.push_back({{"name", name}, {"entries", nlohmann::json::object()}});
    return list;
}

class MappingListTest : public testing::Test {
protected:
    // Loads a stored list of `names`, with "selected" `selected`, and starts recording.
    void loadList(const Names& names, long long selected = 0) {
        f.defaults->setObjectForKey(kMappingsDefaultsKey, storedList(names));
        f.defaults->setObjectForKey(kSelectedDefaultsKey, selected);
        // Both defaults must be in place before this call, since load reads the list and the
        // selection together.
        f.engine->mappingList().load();
        // Loading sends notifications of its own. Dropping them means that a test sees only what
        // its edits cause.
        recorder.clear();
    }
    Names listNames() const {
        Names names;
        for (const auto& m : f.engine->mappingList().mappings()) names.push_back(m->name());
        return names;
    }
    // Looks the position up again on every call, so after an edit the same index may give another
    // mapping. A position outside the list throws.
    std::shared_ptr<GXMapping> at(std::size_t i) const {
        return f.engine->mappingList().mappings().at(i);
    }
    // Reads the defaults rather than the live list, so it shows what has really been saved.
    Names storedNames() const {
        Names names;
        for (const auto& m : f.defaults->all()[kMappingsDefaultsKey]) names.push_back(m["name"]);
        return names;
    }
    // The mapping announced by the n-th notification.
    std::shared_ptr<GXMapping> announced(std::size_t n) const {
        // Here n counts every recorded notification, not just those about the current mapping.
        // When the list is announced first, the mapping is found at 1.
        return recorder.notifications().at(n).payloadAs<GXMappingChangedInfo>()->mapping;
    }
    std::uint64_t announcedIndex(std::size_t n) const {
        return recorder.notifications().at(n).payloadAs<GXMappingChangedInfo>()->mappingIndex;
    }

    EngineFixture f;
    // Built from the fixture's notification center, so it must be declared after the fixture.
    NotificationRecorder recorder{f.center};
    const Names changed{kMappingChangedNotification};
    const Names listChanged{kMappingListChangedNotification};
    // The two orders are kept as separate constants because they belong to different edits: this
    // one to loading and removal, the next to renaming, merging and naming a placeholder.
    const Names changedThenList{kMappingChangedNotification, kMappingListChangedNotification};
    const Names listThenChanged{kMappingListChangedNotification, kMappingChangedNotification};
};

// A batch of edits (a thousand files handed over at once) is one save and one announcement
// of the list, at the end of the outermost batch.
TEST_F(MappingListTest, EditsInABatchAreSavedAndAnnouncedOnceAtItsEnd) {
    loadList({"A", "B"});
    const int writesBefore = f.defaults->writeCount();
    GXMappingList& list = f.engine->mappingList();
    list.beginChanges();
    list.beginChanges();
    for (int i = 0; i < 1000; ++i)
        list.addMapping(std::make_shared<GXMapping>("M" + std::to_string(i)));
    list.renameMappingTo(at(1), "B2");
    // Closes only the inner batch. The outer one is still open, so the stored list must still be A
    // and B.
    list.endChanges();
    EXPECT_EQ(f.defaults->writeCount(), writesBefore) << "nothing is written inside the batch";
    EXPECT_EQ(storedNames(), (Names{"A", "B"}));
    list.endChanges();
    EXPECT_EQ(f.defaults->writeCount(), writesBefore + 1);
    // The two loaded mappings and the thousand added ones.
    EXPECT_EQ(storedNames().size(), 1002u);
    EXPECT_EQ(storedNames()[1], "B2");
    // Counts the list notifications alone, so the check does not depend on whether others were
    // sent as well.
    int listAnnouncements = 0;
    for (const auto& name : recorder.names())
        listAnnouncements += name == kMappingListChangedNotification;
    EXPECT_EQ(listAnnouncements, 1);
    // A batch without edits writes nothing; an unmatched end changes nothing.
    list.beginChanges();
    list.endChanges();
    list.endChanges();
    EXPECT_EQ(f.defaults->writeCount(), writesBefore + 1);
}

// A binding edit is saved like any edit of the list; its names and order stay, so neither
// the list nor the mapping in effect is announced, except with the batch it is part of.
TEST_F(MappingListTest, ABindingEditIsSavedAtOnceOrWithItsBatch) {
    // B is current and A is edited below, which shows that a binding is saved even for a mapping
    // that is not in effect.
    loadList({"A", "B"}, 1);
    GXMappingList& list = f.engine->mappingList();
    const std::string uid = "1:2:1~Button 1";
    // Rebuilds the first mapping from the stored data on each call, so it sees the saved binding
    // and not the live object. Null means that the input has no binding or that the stored mapping
    // could not be read.
    const auto storedBinding = [&]() -> std::shared_ptr<GXOutput> {
        const auto stored =
            GXMapping::initWithSerialization(f.defaults->all()[kMappingsDefaultsKey].at(0));
        return stored ? stored->outputForUID(uid) : nullptr;
    };
    int writes = f.defaults->writeCount();
    list.setOutputForUIDInMapping(std::make_shared<GXOutputKeyPress>(7), uid, at(0));
    EXPECT_EQ(f.defaults->writeCount(), writes + 1);
    const auto bound = std::dynamic_pointer_cast<GXOutputKeyPress>(storedBinding());
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->keyCode(), 7);
    EXPECT_TRUE(recorder.names().empty());
    EXPECT_EQ(f.engine->currentMapping(), at(1));
    EXPECT_EQ(f.defaults->integerForKey(kSelectedDefaultsKey, 0), 1);

    // Passing null removes the binding, and that counts as one more write.
    list.setOutputForUIDInMapping(nullptr, uid, at(0));
    EXPECT_EQ(f.defaults->writeCount(), writes + 2);
    EXPECT_EQ(storedBinding(), nullptr);
    EXPECT_TRUE(recorder.names().empty());

    writes = f.defaults->writeCount();
    list.beginChanges();
    // Both edits touch the same input: the batch writes once, and what it stores is the later
    // output, key 9.
    list.setOutputForUIDInMapping(std::make_shared<GXOutputKeyPress>(8), uid, at(0));
    list.setOutputForUIDInMapping(std::make_shared<GXOutputKeyPress>(9), uid, at(0));
    EXPECT_EQ(f.defaults->writeCount(), writes) << "nothing is written inside the batch";
    list.endChanges();
    EXPECT_EQ(f.defaults->writeCount(), writes + 1);
    const auto last = std::dynamic_pointer_cast<GXOutputKeyPress>(storedBinding());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->keyCode(), 9);
    // Outside a batch a binding edit announces nothing, but the end of a batch that had edits
    // announces the list.
    EXPECT_EQ(recorder.names(), listChanged);
}

TEST_F(MappingListTest, WithoutAStoredListTheDefaultMappingStays) {
    f.engine->mappingList().load();
    EXPECT_EQ(listNames(), Names{localizedString("(default)")});
    EXPECT_EQ(f.engine->currentMapping(), at(0));
    EXPECT_EQ(f.engine->mappingList().manualMapping(), at(0));
    EXPECT_TRUE(recorder.names().empty());
    // Loading must not write the default mapping back, so the defaults stay untouched until there
    // is a real edit.
    EXPECT_EQ(f.defaults->writeCount(), 0);

    // Stored data of the wrong shape counts as no list.
    for (nlohmann::json bad : {nlohmann::json("x"), nlohmann::json::object(),
                               nlohmann::json::array({1, "two", nullptr})}) {
        // The three values are a string, an object and an array in which no element is a mapping.
        // After each of them the single default mapping must still be there.
        f.defaults->setObjectForKey(kMappingsDefaultsKey, bad);
        f.engine->mappingList().load();
        EXPECT_EQ(listNames().size(), 1u) << bad;
    }
    EXPECT_TRUE(recorder.names().empty());
}

TEST_F(MappingListTest, LoadActivatesTheSelectedMappingOrTheFirst) {
    struct Case {
        long long selected;
        std::size_t expected;
    };
    // With three mappings, 1 and 2 are taken as stored. 3 is the first position past the end, and
    // like 5 and -1 it falls back to the first mapping.
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{5, 0}, Case{3, 0}, Case{-1, 0}}) {
        // Each case needs an engine that still has its default mapping, so that the load changes
        // the current mapping and has something to announce.
        EngineFixture fresh;
        NotificationRecorder seen(fresh.center);
        fresh.defaults->setObjectForKey(kMappingsDefaultsKey, storedList({"A", "B", "C"}));
        fresh.defaults->setObjectForKey(kSelectedDefaultsKey, c.selected);
        fresh.engine->mappingList().load();
        ASSERT_EQ(fresh.engine->mappingList().mappings().size(), 3u);
        EXPECT_EQ(fresh.engine->currentMapping(),
                  fresh.engine->mappingList().mappings()[c.expected])
            << c.selected;
        // The stored selection is the user's own choice, so loading sets the manual mapping as
        // well as the current one.
        EXPECT_EQ(fresh.engine->mappingList().manualMapping(), fresh.engine->currentMapping());
        EXPECT_EQ(seen.names(), changedThenList) << c.selected;
        EXPECT_EQ(seen.notifications()[0].payloadAs<GXMappingChangedInfo>()->mappingIndex,
                  c.expected);
    }
}

TEST_F(MappingListTest, RemovalsActivateTheMappingThatTakesThePlace) {
    loadList({"A", "B", "C", "D"}, 2);
    f.engine->mappingList().removeMappingAtIndex(2);  // the current one, at 2 of 4
    EXPECT_EQ(f.engine->currentMapping()->name(), "D");
    EXPECT_EQ(recorder.names(), changedThenList);
    // D has moved up into position 2, so the announced index equals the removed one although the
    // mapping is different.
    EXPECT_EQ(announcedIndex(0), 2u);
    EXPECT_EQ(storedNames(), (Names{"A", "B", "D"}));

    recorder.clear();
    // D is now the last of three and nothing moves into its place, so the new last mapping, B,
    // becomes current.
    f.engine->mappingList().removeMappingAtIndex(2);  // the current one, last
    EXPECT_EQ(f.engine->currentMapping()->name(), "B");
    EXPECT_EQ(recorder.names(), changedThenList);

    // E goes to the end, at position 2, and B stays current. Removing E again therefore announces
    // the list only.
    f.engine->mappingList().addMapping(std::make_shared<GXMapping>("E"));
    recorder.clear();
    f.engine->mappingList().removeMappingAtIndex(2);  // after the current one
    EXPECT_EQ(f.engine->currentMapping()->name(), "B");
    EXPECT_EQ(recorder.names(), listChanged);
    EXPECT_EQ(listNames(), (Names{"A", "B"}));
}

TEST_F(MappingListTest, TheLastMappingAndPositionsOutsideTheListCannotBeRemoved) {
    loadList({"Only"});
    // 0 is the only mapping, which has to stay so that there is always one to be current; 1 and -1
    // name no mapping.
    for (std::int64_t index : {0, 1, -1}) f.engine->mappingList().removeMappingAtIndex(index);
    EXPECT_EQ(listNames(), Names{"Only"});
    EXPECT_TRUE(recorder.names().empty());
}

TEST_F(MappingListTest, RenamingAndMergingAnnounceTheCurrentMappingAfterTheList) {
    loadList({"A", "B"}, 1);
    // B is current, so its new name concerns those who show the mapping in effect as well as those
    // who show the list.
    f.engine->mappingList().renameMappingTo(at(1), "B2");
    EXPECT_EQ(recorder.names(), listThenChanged);
    EXPECT_EQ(announced(1), at(1));
    EXPECT_EQ(storedNames(), (Names{"A", "B2"}));

    recorder.clear();
    f.engine->mappingList().renameMappingTo(at(0), "A2");  // not current
    EXPECT_EQ(recorder.names(), listChanged);

    auto source = std::make_shared<GXMapping>("S");
    source->setOutputForUID(std::make_shared<GXOutputKeyPress>(7), "1:2:1~Button 1");
    recorder.clear();
    // The source's one binding is copied into B, whose count goes from 0 to 1. The source itself
    // stays outside the list.
    f.engine->mappingList().mergeMappingIntoMapping(source, at(1));
    EXPECT_EQ(recorder.names(), listThenChanged);
    EXPECT_EQ(announcedIndex(1), 1u);
    EXPECT_EQ(at(1)->count(), 1u);
    EXPECT_EQ(listNames().size(), 2u) << "the source is not added";

    recorder.clear();
    f.engine->mappingList().mergeMappingIntoMapping(source, at(0));
    EXPECT_EQ(recorder.names(), listChanged);
}

TEST_F(MappingListTest, MovingAndInsertingKeepTheCurrentMappingQuietly) {
    loadList({"A", "B", "C"}, 0);
    // The destination is the position in the finished list: A goes from 0 to 2 and ends up last,
    // giving B, C, A.
    f.engine->mappingList().moveMoveMappingFromIndex(0, 2);
    EXPECT_EQ(listNames(), (Names{"B", "C", "A"}));
    EXPECT_EQ(recorder.names(), listChanged);
    EXPECT_EQ(f.engine->currentMapping()->name(), "A");

    recorder.clear();
    // Inserting in front moves the current mapping A from 2 to 3. The mapping in effect is the
    // same, so only the list is announced.
    f.engine->mappingList().insertMappingAtIndex(std::make_shared<GXMapping>("N"), 0);
    EXPECT_EQ(listNames(), (Names{"N", "B", "C", "A"}));
    EXPECT_EQ(recorder.names(), listChanged);
    EXPECT_EQ(storedNames(), listNames());

    recorder.clear();
    // The list has four mappings, so 4 is no valid destination and 9 no place to insert. Both
    // edits are refused without a notification.
    f.engine->mappingList().moveMoveMappingFromIndex(0, 4);
    f.engine->mappingList().insertMappingAtIndex(std::make_shared<GXMapping>("X"), 9);
    EXPECT_TRUE(recorder.names().empty());
}

TEST_F(MappingListTest, ActivatingTheCurrentMappingAnnouncesNothing) {
    loadList({"A", "B"});
    f.engine->activateMapping(at(0));
    EXPECT_TRUE(recorder.names().empty());
    f.engine->activateMapping(at(1));
    EXPECT_EQ(recorder.names(), changed);
    EXPECT_EQ(f.engine->mappingList().manualMapping(), at(1));
    recorder.clear();
    // Null asks for the manual mapping. The call before made that at(1), which is already current,
    // so nothing changes.
    f.engine->activateMapping(nullptr);  // the manual mapping, which is current
    EXPECT_TRUE(recorder.names().empty());
}

TEST_F(MappingListTest, NamesAreLookedUpExactlyAndTheFirstWins) {
    loadList({"Game", "game", "Game"});
    EXPECT_EQ(f.engine->mappingList().mappingForKey("Game"), at(0));
    EXPECT_EQ(f.engine->mappingList().mappingForKey("game"), at(1));
    EXPECT_EQ(f.engine->mappingList().mappingForKey("GAME"), nullptr);
    // Has the name of a listed mapping without being in the list: indexOfMapping compares objects,
    // not names.
    GXMapping stranger("Game");
    EXPECT_EQ(f.engine->mappingList().indexOfMapping(&stranger), kMappingNotFound);
    EXPECT_EQ(f.engine->mappingList().indexOfMapping(at(2).get()), 2);
}

// --- Automatic choice ---

RunningApplication game() {
    // The bundle identifier, the name and the executable each give a different text, so a test can
    // tell which of them matched.
    RunningApplication app;
    app.processIdentifier = 42;
    app.bundleIdentifier = "org.example.Game";
    app.localizedName = "Game";
    app.executablePath = "/usr/games/game-bin";
    return app;
}

TEST_F(MappingListTest, CandidateOrderDecidesNotListOrder) {
    // "Game" stands before "org.example.Game", so a search that simply walked the list would stop
    // at the wrong mapping.
    loadList({"Default", "Game", "org.example.Game", "Game"});
    f.engine->mappingList().activateMappingForProcess(game());
    EXPECT_EQ(f.engine->currentMapping(), at(2)) << "the bundle identifier beats the name";
    EXPECT_EQ(f.engine->mappingList().manualMapping(), at(0))
        << "automatic choice leaves the manual mapping";

    RunningApplication byName = game();
    // Without the bundle identifier the name decides. It fits positions 1 and 3, and the earlier
    // one wins.
    byName.bundleIdentifier.reset();
    f.engine->mappingList().activateMappingForProcess(byName);
    EXPECT_EQ(f.engine->currentMapping(), at(1)) << "the earlier of two equal names";

    RunningApplication byTitle{7, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    // This application has nothing but its process identifier, so the title of the window
    // belonging to process 7 is what leads to a mapping.
    f.workspace->windows = {{7, "org.example.Game"}};
    f.engine->mappingList().activateMappingForProcess(byTitle);
    EXPECT_EQ(f.engine->currentMapping(), at(2));
}

TEST_F(MappingListTest, WithoutAFittingMappingTheManualMappingReturnsUnrenamed) {
    loadList({"Mine", "Other"});
    f.engine->mappingList().activateMappingForProcess(game());  // already on the manual mapping
    EXPECT_TRUE(recorder.names().empty());

    // Moves the manual mapping to "Other", so the fallback below differs from the first mapping in
    // the list.
    f.engine->activateMapping(at(1));
    f.engine->mappingList().activateMappingForProcess(
        RunningApplication{1, "org.example.Game", std::nullopt, std::nullopt, std::nullopt});
    // An application without a mapping must not have one created for it, nor an existing one
    // renamed to it.
    ASSERT_EQ(f.engine->mappingList().mappingForKey("org.example.Game"), nullptr);
    // A mapping named differently only in letter case is not taken.
    f.engine->mappingList().renameMappingTo(at(0), "ORG.EXAMPLE.GAME");
    recorder.clear();
    f.engine->mappingList().activateMappingForProcess(game());
    EXPECT_EQ(f.engine->currentMapping(), at(1));
    EXPECT_EQ(at(1)->name(), "Other");
    EXPECT_TRUE(recorder.names().empty());
}

TEST_F(MappingListTest, APlaceholderTakesTheNameOfTheFirstUnmappedApplication) {
    // "@APPLICATION" is the placeholder name. The first mapping is selected, so the placeholder is
    // in the list but not chosen by hand.
    loadList({"Default", "@APPLICATION"}, 0);
    f.engine->mappingList().activateMappingForProcess(game());
    EXPECT_EQ(at(1)->name(), "@APPLICATION") << "it serves only while it is the manual mapping";
    EXPECT_EQ(at(0)->name(), "Default");

    // Choosing the placeholder by hand is what allows it to take a name.
    f.engine->activateMapping(at(1));
    recorder.clear();
    f.engine->mappingList().activateMappingForProcess(game());
    // It takes the application's name and not the bundle identifier, although the identifier comes
    // first when a mapping is looked up.
    EXPECT_EQ(at(1)->name(), "Game");
    EXPECT_EQ(storedNames(), (Names{"Default", "Game"}));
    // The placeholder was already current, so this is announced like any renaming of the current
    // mapping: the list first, then the mapping.
    EXPECT_EQ(recorder.names(), listThenChanged);
    EXPECT_EQ(f.engine->mappingList().manualMapping(), at(1));

    // From now on it is the fallback for others under its new name, which stays.
    f.engine->activateMapping(at(0));
    f.engine->activateMapping(at(1));
    // Nothing in the list fits this application, so the manual mapping stays in effect. It is no
    // longer called "@APPLICATION" and so is not renamed a second time.
    RunningApplication other{9, "org.example.Other", "Other", std::nullopt, std::nullopt};
    f.engine->mappingList().activateMappingForProcess(other);
    EXPECT_EQ(at(1)->name(), "Game");
    EXPECT_EQ(f.engine->currentMapping(), at(1));
}

}  // namespace
}  // namespace garvish
