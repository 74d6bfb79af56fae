/*
 * Puts an answers object on top of a fixture's engine and checks what it returns for lists, rows
 * and bindings. Bindings set through it are looked up again in the engine's current mapping, and
 * the fixture's defaults count writes to show whether an edit was saved. A listener and a
 * notification recorder then show what such an edit announces. The tests load the mapping list
 * before they build the answers, since the expected counts and positions start from the loaded
 * list.
 */
#include "ui_logic/main_controller_answers.h"

#include <gtest/gtest.h>

#include "foundation/notification_center.h"
#include "mapping/output_key_press.h"
#include "unit/engine/engine_test_support.h"

namespace garvish {
namespace {

using namespace enginetest;

// Loading leaves one mapping at index 0 and "Racing" is added as index 1, so index 2 is the first
// position outside the list.
TEST(MainControllerAnswers, ListsByPositionNeverReadOutside) {
    EngineFixture f;
    f.engine->mappingList().load();
    f.engine->mappingList().addMapping(std::make_shared<GXMapping>("Racing"));
    MainControllerAnswers answers(*f.engine);
    EXPECT_EQ(answers.numberOfMappings(), 2);
    EXPECT_EQ(answers.mappingForIndex(1)->name(), "Racing");
    EXPECT_EQ(answers.mappingForIndex(2), nullptr);
    // The cast turns -1 into 18446744073709551615, so one value tries both a huge unsigned index
    // and a negative signed one.
    EXPECT_EQ(answers.mappingForIndex(static_cast<std::uint64_t>(-1)), nullptr);
    EXPECT_EQ(answers.activeMappingRow(1), std::optional<std::int64_t>(1));
    EXPECT_EQ(answers.activeMappingRow(static_cast<std::uint64_t>(kMappingNotFound)), std::nullopt);
    EXPECT_FALSE(answers.canMoveMappingFromIndexToIndex(1, 2));  // only two mappings
    // Index 0 stays refused even though a second mapping would remain in the list.
    EXPECT_FALSE(answers.canRemoveMappingAtIndex(0));
    EXPECT_TRUE(answers.canRemoveMappingAtIndex(1));
    EXPECT_EQ(answers.numberOfDevicesInDeviceList(), 0);
    EXPECT_EQ(answers.deviceForIndex(0), nullptr);
    EXPECT_EQ(answers.elementForUID("1:2:1"), nullptr);
}

TEST(MainControllerAnswers, BindingsGoToTheCurrentMappingAndAreSaved) {
    EngineFixture f;
    f.engine->mappingList().load();
    MainControllerAnswers answers(*f.engine);
    auto device = std::make_shared<GXInputPathElement>("Pad", std::string("1:2:1"),
                                                       std::weak_ptr<GXInputPathElement>());
    // The device is the button's parent, and the two identifiers are joined with "~": "1:2:1" and
    // "Button 1" are found as "1:2:1~Button 1".
    auto button = std::make_shared<GXInputPathElement>("Button 1", std::string("Button 1"), device);
    EXPECT_EQ(answers.outputForInput(button), nullptr);

    const int writes = f.defaults->writeCount();
    answers.setOutputForInput(std::make_shared<GXOutputKeyPress>(12), button);
    // Asks only for more writes than before; the exact number, one per edit, is checked in the
    // test of the list's announcements.
    EXPECT_GT(f.defaults->writeCount(), writes);
    auto bound = std::dynamic_pointer_cast<GXOutputKeyPress>(answers.outputForInput(button));
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->keyCode(), 12);
    // Looks past the answers object, so a binding kept only there would not pass.
    EXPECT_TRUE(f.engine->currentMapping()->outputForUID("1:2:1~Button 1"));

    answers.setOutputForInput(nullptr, button);
    EXPECT_EQ(answers.outputForInput(button), nullptr);
    // No input: nothing to bind, nothing saved.
    const int before = f.defaults->writeCount();
    answers.setOutputForInput(std::make_shared<GXOutputKeyPress>(1), nullptr);
    EXPECT_EQ(f.defaults->writeCount(), before);
    EXPECT_EQ(answers.outputForInput(nullptr), nullptr);
}

// Tells what the list announces: each change's kind, mapping, input and output.
class BindingListener final : public GXMappingListListener {
public:
    void mappingListWillChange(const GXMappingListChange& change) override {
        changes.push_back(change);
    }
    void mappingListDidChange(const GXMappingListChange& change) override {
        changes.push_back(change);
        // The lookup is made during the announcement, which proves the binding is already in place
        // when listeners hear that the change is done.
        boundWhenDone = change.mapping ? change.mapping->outputForUID(change.uid) : nullptr;
    }
    std::vector<GXMappingListChange> changes;
    std::shared_ptr<GXOutput> boundWhenDone;
};

// A binding edit is an edit of the list like any other: its listeners are told before and
// after, it is saved, and what the list's observers went by before still holds (no list or
// mapping announcement, the same mapping in effect).
TEST(MainControllerAnswers, ABindingEditGoesThroughTheList) {
    EngineFixture f;
    f.engine->mappingList().load();
    f.engine->mappingList().addMapping(std::make_shared<GXMapping>("Racing"));
    MainControllerAnswers answers(*f.engine);
    auto listener = std::make_shared<BindingListener>();
    f.engine->mappingList().addListener(listener);
    // Recording starts after the load and the added mapping, so what those announce cannot be
    // mistaken for the edit's doing.
    NotificationRecorder notifications(f.center);
    auto device = std::make_shared<GXInputPathElement>("Pad", std::string("1:2:1"),
                                                       std::weak_ptr<GXInputPathElement>());
    auto button = std::make_shared<GXInputPathElement>("Button 1", std::string("Button 1"), device);
    const auto current = f.engine->currentMapping();
    const int writes = f.defaults->writeCount();

    const auto output = std::make_shared<GXOutputKeyPress>(12);
    answers.setOutputForInput(output, button);
    // One change comes from the call before the edit and one from the call after it; both must
    // carry the same details.
    ASSERT_EQ(listener->changes.size(), 2u);
    for (const GXMappingListChange& change : listener->changes) {
        EXPECT_EQ(change.kind, GXMappingListChange::Kind::Binding);
        EXPECT_EQ(change.mapping, current);
        EXPECT_EQ(change.index, 0);
        EXPECT_EQ(change.uid, "1:2:1~Button 1");
        EXPECT_EQ(change.output, output);
    }
    EXPECT_EQ(listener->boundWhenDone, output);
    EXPECT_EQ(f.defaults->writeCount(), writes + 1);
    const auto stored = f.defaults->objectForKey(kMappingsDefaultsKey);
    ASSERT_TRUE(stored);
    // Entry 0 of the stored list is the mapping in effect, and its single entry is the new
    // binding.
    EXPECT_EQ((*stored)[0]["entries"].size(), 1u);
    EXPECT_TRUE(notifications.names().empty());
    EXPECT_EQ(f.engine->currentMapping(), current);

    // Without an input nothing is announced either.
    answers.setOutputForInput(output, nullptr);
    EXPECT_EQ(listener->changes.size(), 2u);
}

}  // namespace
}  // namespace garvish
