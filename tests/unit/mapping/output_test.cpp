/*
 * Checks how outputs are saved, rebuilt, compared, hashed and switched on and off. An output
 * serializes to a JSON object whose "type" picks the kind in the registry, and
 * outputWithSerialization reads that object back or answers null. Equality and hashing follow the
 * same form, so the round trip, the hash tests and the set test depend on one another. The running
 * tests then count keyboard events to show that only a change of state posts something.
 */
#include "mapping/output.h"

#include <gtest/gtest.h>

#include <limits>
#include <unordered_set>

#include "mapping/output_engine.h"
#include "mapping/output_key_press.h"
#include "mapping/output_mouse_button.h"
#include "mapping/output_registry.h"
#include "output_test_context.h"

namespace garvish {
namespace {

using nlohmann::json;

// The values sit at the edges of what can be saved: 0xFFFE is the highest key code with a form,
// since 0xFFFF stands for no key, and a button may use all 32 bits.
TEST(OutputRegistry, RebuildsEachKindFromItsOwnFormAsAnEqualOutput) {
    const std::vector<std::shared_ptr<GXOutput>> outputs = {
        std::make_shared<GXOutputKeyPress>(49),
        std::make_shared<GXOutputKeyPress>(0),
        std::make_shared<GXOutputKeyPress>(0xFFFE),
        std::make_shared<GXOutputMouseButton>(0),
        std::make_shared<GXOutputMouseButton>(2),
        std::make_shared<GXOutputMouseButton>(std::numeric_limits<std::uint32_t>::max()),
    };
    for (const auto& output : outputs) {
        const auto form = output->serialize();
        ASSERT_TRUE(form.has_value());
        const auto rebuilt = GXOutput::outputWithSerialization(*form);
        ASSERT_NE(rebuilt, nullptr) << form->dump();
        EXPECT_TRUE(rebuilt->isEqual(*output)) << form->dump();
        // Applied to a reference to a polymorphic object, typeid gives the type of the object
        // itself. Applied to the shared pointers it would give the same pointer type for every
        // kind and prove nothing.
        const GXOutput& rebuiltOutput = *rebuilt;
        const GXOutput& original = *output;
        EXPECT_EQ(typeid(rebuiltOutput), typeid(original)) << form->dump();
    }
}

TEST(OutputRegistry, KnowsTheKindCodesInTheirFixedOrder) {
    // The kinds of this library, in the registry's order; other kinds sit between them.
    std::vector<std::string_view> codes;
    for (const auto& kind : registeredOutputKinds()) codes.push_back(kind.serializationCode);
    const std::vector<std::string_view> fullOrder = {
        "key press",    "mapping",           "mouse move", "mouse button",
        "mouse scroll", "mapping while held", "tap or hold"};
    // The position only moves forward, so a code that belongs before the last match is never found
    // again. With "mouse button" followed by "key press", the search goes on from index 3, runs to
    // 7 and fails the assertion.
    std::size_t next = 0;
    for (const auto code : codes) {
        while (next < fullOrder.size() && fullOrder[next] != code) ++next;
        ASSERT_LT(next, fullOrder.size()) << "kind out of order or unknown: " << code;
    }
    // The walk above would also pass for an empty registry, so the two kinds these tests need are
    // looked up by name.
    EXPECT_NE(std::find(codes.begin(), codes.end(), "key press"), codes.end());
    EXPECT_NE(std::find(codes.begin(), codes.end(), "mouse button"), codes.end());
}

// The type must match a code exactly, including case and spacing. A form of the wrong shape gives
// a null pointer, just like an unknown kind.
TEST(OutputRegistry, AnswersNothingForFormsThatNameNoKind) {
    const std::vector<json> misses = {
        json(),                                      // none
        json::array({"key press", 1}),               // not an object
        json("key press"),                           // a string
        json::object(),                              // no "type"
        json{{"key", 1}},                            // no "type"
        json{{"type", "Key Press"}, {"key", 1}},     // letter case
        json{{"type", "key  press"}, {"key", 1}},    // spacing
        json{{"type", " key press"}, {"key", 1}},    // leading space
        json{{"type", "keypress"}, {"key", 1}},      //
        json{{"type", json::array({"key press"})}},  // "type" not a string
        json{{"type", 0}},                           //
        json{{"type", nullptr}},                     //
        json{{"type", "joystick"}},                  // unknown kind
    };
    for (const auto& form : misses)
        EXPECT_EQ(GXOutput::outputWithSerialization(form), nullptr) << form.dump();
}

// Members read at the width of their field; a value that does not fit refuses the entry.
struct FieldCase {
    json form;
    // Wide enough for both 16-bit keys and 32-bit buttons, so the two tests below can share the
    // struct.
    std::optional<std::uint32_t> expected;  // nothing: refused
};

// A number must be whole and in range, however it is written: 49.0 reads as 49, but 49.5 is
// refused. Nothing is cut down to fit, which would turn 65536 into key 0 and 70000 into key 4464.
// Strings, booleans and null are not converted, and only a missing member falls back to 0.
TEST(OutputRegistry, ReadsTheKeyAsAnUnsigned16BitIntegerAndRefusesWhatDoesNotFit) {
    const std::vector<FieldCase> cases = {
        {json{{"type", "key press"}}, 0},  // missing reads 0 (the A key)
        {json{{"type", "key press"}, {"key", 49}}, 49},
        {json{{"type", "key press"}, {"key", 49.0}}, 49},
        {json{{"type", "key press"}, {"key", 65534}}, 65534},
        {json{{"type", "key press"}, {"key", 65535}}, std::nullopt},  // "no key", never saved
        {json{{"type", "key press"}, {"key", 65536}}, std::nullopt},
        {json{{"type", "key press"}, {"key", 70000}}, std::nullopt},
        {json{{"type", "key press"}, {"key", -1}}, std::nullopt},
        {json{{"type", "key press"}, {"key", 49.5}}, std::nullopt},
        {json{{"type", "key press"}, {"key", 1e300}}, std::nullopt},
        {json{{"type", "key press"}, {"key", "49"}}, std::nullopt},
        {json{{"type", "key press"}, {"key", true}}, std::nullopt},
        {json{{"type", "key press"}, {"key", nullptr}}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto output = GXOutput::outputWithSerialization(c.form);
        // A refused form has no object to inspect, so the case ends after the null check.
        if (!c.expected) {
            EXPECT_EQ(output, nullptr) << c.form.dump();
            continue;
        }
        // The cast gives null both for a refused form and for an output of another kind, so the
        // assertion below catches either.
        const auto keyPress = std::dynamic_pointer_cast<GXOutputKeyPress>(output);
        ASSERT_NE(keyPress, nullptr) << c.form.dump();
        EXPECT_EQ(keyPress->keyCode(), *c.expected) << c.form.dump();
    }
}

// The same rules at 32 bits: 4294967295 is the last value that fits, and 4294967296 is refused
// instead of wrapping to 0. A negative number is refused too, where a plain conversion would make
// 4294967294 out of -2.
TEST(OutputRegistry, ReadsTheButtonAsAnUnsigned32BitIntegerAndRefusesWhatDoesNotFit) {
    const std::vector<FieldCase> cases = {
        {json{{"type", "mouse button"}}, 0},
        {json{{"type", "mouse button"}, {"button", 1}}, 1},
        {json{{"type", "mouse button"}, {"button", 4294967295u}}, 4294967295u},
        {json{{"type", "mouse button"}, {"button", 4294967296u}}, std::nullopt},
        {json{{"type", "mouse button"}, {"button", -2}}, std::nullopt},
        {json{{"type", "mouse button"}, {"button", 0.25}}, std::nullopt},
        {json{{"type", "mouse button"}, {"button", "left"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto output = GXOutput::outputWithSerialization(c.form);
        if (!c.expected) {
            EXPECT_EQ(output, nullptr) << c.form.dump();
            continue;
        }
        const auto mouseButton = std::dynamic_pointer_cast<GXOutputMouseButton>(output);
        ASSERT_NE(mouseButton, nullptr) << c.form.dump();
        EXPECT_EQ(mouseButton->button(), *c.expected) << c.form.dump();
    }
}

// Equality is tried in both directions, because a key press and a mouse button each have to turn
// the other down.
TEST(OutputEquality, ComparesSerializedFormsAcrossKindsAndHashesEqualOutputsEqually) {
    const GXOutputKeyPress a(12), b(12), c(13);
    const GXOutputMouseButton left(0);
    EXPECT_TRUE(a.isEqual(b));
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_FALSE(a.isEqual(c));
    EXPECT_FALSE(a.isEqual(left));
    EXPECT_FALSE(left.isEqual(a));
    // A key press of code 0 and a left button both hold 0, but under different kinds.
    EXPECT_FALSE(GXOutputKeyPress(0).isEqual(left));
}

// With no form there is nothing to compare, so even the same object is unequal to itself. A
// shortcut in isEqual that answers true for identical addresses would break this rule.
TEST(OutputEquality, AKeyPressWithNoKeyHasNoFormAndEqualsNothingNotEvenItself) {
    const GXOutputKeyPress none(GXOutputKeyPress::kNoKey), other(GXOutputKeyPress::kNoKey);
    EXPECT_FALSE(none.serialize().has_value());
    EXPECT_FALSE(none.isEqual(none));
    EXPECT_FALSE(none.isEqual(other));
    EXPECT_EQ(none.hash(), 0u);
}

TEST(OutputEquality, EqualOutputsCollapseInAHashedSet) {
    // The set holds pointers but hashes and compares the outputs behind them. The two key presses
    // are separate objects and still count as one, while the mouse button with the same number 5
    // remains a second entry.
    std::unordered_set<std::shared_ptr<GXOutput>, GXOutputHash, GXOutputEqual> set;
    set.insert(std::make_shared<GXOutputKeyPress>(5));
    set.insert(std::make_shared<GXOutputKeyPress>(5));
    set.insert(std::make_shared<GXOutputMouseButton>(5));
    EXPECT_EQ(set.size(), 2u);
}

// JSON numbers compare by value across signed, unsigned and floating types, so the hash must not
// depend on the stored type. Otherwise a key saved as 49 and one read as 49.0 could be equal yet
// land in different buckets. Zero and negative zero differ in their bits but are equal as well.
TEST(JsonHash, NumbersThatCompareEqualHashEqually) {
    const std::vector<std::pair<json, json>> equalPairs = {
        {json(1), json(1u)},
        {json(1), json(1.0)},
        {json(0.0), json(-0.0)},
        {json{{"a", 1}, {"b", 2.0}}, json{{"b", 2u}, {"a", 1.0}}},
    };
    for (const auto& [x, y] : equalPairs) {
        // Equal hashes are required only of equal values, so the pair is confirmed to be equal
        // first.
        ASSERT_EQ(x, y) << x.dump() << " vs " << y.dump();
        EXPECT_EQ(hashOfJsonValue(x), hashOfJsonValue(y)) << x.dump() << " vs " << y.dump();
    }
}

// Repeating the current state changes nothing: two calls with true post one key down, and two with
// false post one key up. Callers may therefore report the state again and again without making the
// key repeat.
TEST(OutputRunningState, TriggersOncePerEngagementAndReleasesOncePerDisengagement) {
    OutputTestContext ctx;
    GXOutputKeyPress key(49);
    key.setRunning(true, ctx.engine);
    key.setRunning(true, ctx.engine);
    EXPECT_EQ(ctx.events->eventsOf<KeyboardEvent>(), (std::vector<KeyboardEvent>{{49, true}}));
    key.setRunning(false, ctx.engine);
    key.setRunning(false, ctx.engine);
    EXPECT_EQ(ctx.events->eventsOf<KeyboardEvent>(),
              (std::vector<KeyboardEvent>{{49, true}, {49, false}}));
    EXPECT_FALSE(key.running());
}

// A new output starts out not running, so a release is no change of state and must not send a key
// up without a key down.
TEST(OutputRunningState, ReleasingAnOutputThatNeverRanPostsNothing) {
    OutputTestContext ctx;
    GXOutputKeyPress key(49);
    key.setRunning(false, ctx.engine);
    EXPECT_TRUE(ctx.events->events().empty());
}

// Neither edge posts an event, though the output still goes through the switch on and off and ends
// up not running.
TEST(KeyPress, WithNoKeyPostsNothing) {
    OutputTestContext ctx;
    GXOutputKeyPress key(GXOutputKeyPress::kNoKey);
    key.setRunning(true, ctx.engine);
    key.setRunning(false, ctx.engine);
    EXPECT_TRUE(ctx.events->events().empty());
    EXPECT_FALSE(key.running());
}

TEST(KeyPress, IsNotContinuousAndItsFrameUpdateAsksToBeDropped) {
    GXOutputKeyPress key(1);
    EXPECT_FALSE(key.isContinuous());
    // The update needs some engine to be called with, and these empty overrides are enough because
    // the test looks only at the returned value. False is the answer that asks to be dropped.
    struct NoEngine : GXOutputEngine {
        Point mouseLoc() const override { return {}; }
        void setMouseLoc(Point) override {}
        void addPointerMotion(float, float) override {}
        void activateMapping(const std::shared_ptr<GXMapping>&) override {}
    } engine;
    EXPECT_FALSE(key.update(engine));
}

TEST(KeyPress, SerializesItsCodeUnderKey) {
    EXPECT_EQ(GXOutputKeyPress(49).serialize(), (json{{"type", "key press"}, {"key", 49}}));
    // A default key press holds code 0, a real key that can be saved, and not kNoKey.
    EXPECT_EQ(GXOutputKeyPress().keyCode(), 0);
}

}  // namespace
}  // namespace garvish
