/*
 * Checks the output that switches to another mapping, first alone and then inside a running
 * engine. Such an output is read from JSON with a name only; postLoadProcess later looks that name
 * up in the list of mappings and stores the target, whose current name is what gets written. The
 * engine tests load two mappings bound to the same button and press it on an attached pad to see
 * which mapping becomes current.
 */
#include "mapping/output_mapping.h"

#include <gtest/gtest.h>

#include "engine/gx_input_controller.h"
#include "engine_test_support.h"
#include "unit/mapping/output_test_context.h"

namespace garvish {
namespace {

using namespace enginetest;

TEST(GXOutputMapping, ReadsOnlyFormsWithAName) {
    auto output = std::dynamic_pointer_cast<GXOutputMapping>(
        GXOutput::outputWithSerialization({{"type", "mapping"}, {"name", "Racing"}}));
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->mappingName(), "Racing");
    // Reading alone gives no target; that takes postLoadProcess.
    EXPECT_EQ(output->mapping(), nullptr);
    EXPECT_EQ(GXOutput::outputWithSerialization({{"type", "mapping"}}), nullptr);
    EXPECT_EQ(GXOutput::outputWithSerialization({{"type", "mapping"}, {"name", 3}}), nullptr);
}

// Names are compared with case, so "x" is passed over although it comes first, and of two mappings
// named "X" the earlier one wins.
TEST(GXOutputMapping, ResolvesToTheFirstMappingOfItsNameAndWritesTheTargetsName) {
    auto first = std::make_shared<GXMapping>("X");
    auto second = std::make_shared<GXMapping>("X");
    GXOutputMapping output;
    output.setMappingName("X");
    output.postLoadProcess({std::make_shared<GXMapping>("x"), first, second});
    EXPECT_EQ(output.mapping(), first);

    first->setName("Renamed");  // written under the new name, even though it never fired
    EXPECT_EQ(*output.serialize(), (nlohmann::json{{"type", "mapping"}, {"name", "Renamed"}}));
    output.postLoadProcess({second});  // a resolved target stays
    EXPECT_EQ(output.mapping(), first);
}

// A name that matches no mapping survives saving, so the binding is not lost. An output made with
// setMapping has only its target to take a name from, so once that is gone serialize returns no
// value.
TEST(GXOutputMapping, AnUnresolvedNameIsKeptAndAMadeSwitchWithoutTargetIsDropped) {
    GXOutputMapping unresolved;
    unresolved.setMappingName("Nowhere");
    unresolved.postLoadProcess({std::make_shared<GXMapping>("Elsewhere")});
    PointerOnlyEngine engine;
    unresolved.trigger(engine);  // does nothing
    EXPECT_EQ(*unresolved.serialize(), (nlohmann::json{{"type", "mapping"}, {"name", "Nowhere"}}));

    GXOutputMapping made;
    {
        auto target = std::make_shared<GXMapping>("Gone");
        made.setMapping(target);
        EXPECT_TRUE(made.serialize().has_value());
    }
    EXPECT_EQ(made.mapping(), nullptr) << "the target is held weakly";
    EXPECT_FALSE(made.serialize().has_value());

    GXMapping holder("Holder");
    // This output has neither name nor target. The mapping leaves out an entry whose output
    // serializes to nothing.
    holder.setOutputForUID(std::make_shared<GXOutputMapping>(), "1:1:1~Button 1");
    EXPECT_TRUE(holder.serialize()["entries"].empty());
}

// Mappings A and B each bind Button 1 of the pad to a switch to the other. A is current after
// loading.
class MappingSwitchTest : public testing::Test {
protected:
    void SetUp() override {
        nlohmann::json list = nlohmann::json::array();
        for (auto [name, target] : {std::pair{"A", "B"}, std::pair{"B", "A"}}) {
            list.push_back(
                {{"name", name}, {"entries", {{uid, {{"type", "mapping"}, {"name", target}}}}}});
        }
        // The list must be stored before load reads it. A names B, which stands later in the list,
        // so names can be resolved only with the whole list at hand.
        f.defaults->setObjectForKey(kMappingsDefaultsKey, list);
        f.engine->mappingList().load();
        f.simulate();
        pad = f.attach();
    }
    std::vector<std::string> pressAndRelease(int times) {
        std::vector<std::string> current;
        for (int i = 0; i < times; ++i) {
            f.send(pad, kButton1, 1);
            // Read while the button is still down, because the switch happens on the press. The
            // release then makes the next round a new press.
            current.push_back(f.engine->currentMapping()->name());
            f.send(pad, kButton1, 0);
        }
        return current;
    }
    EngineFixture f;
    HIDDeviceRef pad;
    const std::string uid = std::string(kPadUID) + "~Button 1";
};

// One press switches once: the new mapping binds the same button, but the press that led to it
// does not fire that binding too, or the names would not alternate.
TEST_F(MappingSwitchTest, TwoMappingsSwitchingToEachOtherAlternate) {
    EXPECT_EQ(f.engine->currentMapping()->name(), "A");
    EXPECT_EQ(pressAndRelease(4), (std::vector<std::string>{"B", "A", "B", "A"}));
    EXPECT_EQ(f.engine->mappingList().manualMapping(), f.engine->currentMapping());
}

TEST_F(MappingSwitchTest, SwitchingToTheCurrentMappingChangesNothing) {
    auto a = f.engine->mappingList().mappings()[0];
    auto toSelf = std::make_shared<GXOutputMapping>();
    toSelf->setMapping(a);
    a->setOutputForUID(toSelf, uid);
    // Created after the rebinding, so that only notifications caused by the presses are recorded.
    NotificationRecorder recorder(f.center);
    pressAndRelease(2);
    EXPECT_TRUE(recorder.names().empty());
    EXPECT_EQ(toSelf->mappingName(), "A");
}

}  // namespace
}  // namespace garvish
