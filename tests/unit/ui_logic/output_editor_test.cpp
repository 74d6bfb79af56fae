/*
 * Drives the output editor through the calls its controls would make, then checks what it commits
 * to its delegate and what it shows. The fixture puts a fake controller behind the editor; a test
 * loads an output for an input, acts on a control and compares the last recorded commit with the
 * expected JSON. Loading shows a binding without committing it, while a user's change builds a new
 * output and sends it. The mappings live in the controller and reach the editor through
 * mappingListDidChange, so a changed list must be announced for the pop-ups to follow. The
 * tap-or-hold tests cover two sides and a time that are committed together.
 */
#include "ui_logic/output_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "foundation/localized_strings.h"
#include "mapping/output_key_press.h"
#include "mapping/output_mapping.h"
#include "mapping/output_mouse_button.h"
#include "mapping/output_mouse_move.h"
#include "mapping/output_mouse_scroll.h"
#include "mapping/output_tap_or_hold.h"
#include "ui_logic/mapping_list_answers.h"

namespace garvish {
namespace {

// The main controller as the editor sees it: the list's mappings by position (none outside
// it) and every commit, as the serialized form of the output.
class FakeMainController final : public GXOutputViewControllerDelegate {
public:
    // Counts the lookups as well as answering them, so a test can show that an act with no
    // selection did not ask at all.
    std::shared_ptr<GXMapping> outputViewControllerMappingForIndex(OutputEditor&,
                                                                   std::uint64_t index) override {
        ++mappingQuestions;
        return elementAtIndex(mappings, index);
    }
    // A null output means the binding is removed and is recorded as JSON null. An output whose
    // serialize() gives no value is recorded as null too, so lastOutput is what tells the two
    // apart.
    void outputViewControllerSetOutputForInput(OutputEditor&, std::shared_ptr<GXOutput> output,
                                               std::shared_ptr<GXInputPathElement> input) override {
        commits.push_back(output ? output->serialize().value_or(nullptr) : nlohmann::json());
        inputs.push_back(input);
        lastOutput = output;
    }
    std::vector<std::shared_ptr<GXMapping>> mappings;
    std::vector<nlohmann::json> commits;
    std::vector<std::shared_ptr<GXInputPathElement>> inputs;
    std::shared_ptr<GXOutput> lastOutput;
    int mappingQuestions = 0;
};

// Starts a test with an enabled string table of its own and a list of Default, Racing and Menus at
// positions 0, 1 and 2. The indices in the tests refer to that order until a test rearranges the
// list.
class OutputEditorTest : public ::testing::Test {
protected:
    // The empty string table takes the place of the installed one, which is kept for TearDown, so
    // expected texts do not depend on a translation loaded elsewhere.
    void SetUp() override {
        previous_ = setStringTable(std::make_shared<MapStringTable>());
        controller->mappings = {std::make_shared<GXMapping>("Default"),
                                std::make_shared<GXMapping>("Racing"),
                                std::make_shared<GXMapping>("Menus")};
        editor->setDelegate(controller);
        editor->mappingListDidChange(controller->mappings);
    }
    // The string table is shared beyond this fixture, so the old one goes back or later tests in
    // the same process would run with the empty one.
    void TearDown() override { setStringTable(previous_); }

    // With nothing recorded this gives a string rather than null, because null is a real commit
    // that removes the binding. The result is a copy, so indexing it with a key that is missing
    // cannot alter the recorded commits.
    nlohmann::json lastCommit() const {
        return controller->commits.empty() ? nlohmann::json("no commit")
                                           : controller->commits.back();
    }

    // The three elements form the path Pad, Axis 1, Low. The parent is handed over as a weak
    // pointer, so the fixture owns the whole chain; without that the title could not be built from
    // the ancestors. Members are initialized in the order declared, so a parent has to stand above
    // its child.
    std::shared_ptr<GXInputPathElement> device = std::make_shared<GXInputPathElement>(
        "Pad", std::string("1:2:1"), std::weak_ptr<GXInputPathElement>());
    std::shared_ptr<GXInputPathElement> axis =
        std::make_shared<GXInputPathElement>("Axis 1", std::string("Axis 1"), device);
    std::shared_ptr<GXInputPathElement> low =
        std::make_shared<GXInputPathElement>("Low", std::string("Low"), axis);
    std::shared_ptr<FakeMainController> controller = std::make_shared<FakeMainController>();
    std::shared_ptr<OutputEditor> editor = OutputEditor::create();

private:
    std::shared_ptr<const StringTable> previous_;
};

// The code is the one an output stores, not the keyboard's scan code: the A key arrives as scan
// code 38 and is committed as 0.
nlohmann::json keyPress(int code) { return {{"type", "key press"}, {"key", code}}; }

TEST_F(OutputEditorTest, AnUnboundInputShowsRowZeroWithEveryControlReset) {
    // A scroll with a direction, a speed above the minimum and the smooth box ticked is shown
    // first, so the null load has something to reset. On a fresh editor the checks below could
    // pass without any reset.
    editor->loadOutputForInput(std::make_shared<GXOutputMouseScroll>(1, 5, true), low);
    editor->loadOutputForInput(nullptr, low);
    EXPECT_EQ(editor->selectedRow(), OutputEditor::None);
    EXPECT_FALSE(editor->mouseDirection().selected);
    EXPECT_FALSE(editor->mouseButton().selected);
    EXPECT_FALSE(editor->scrollDirection().selected);
    // A reset slider rests at its minimum rather than at zero, which lies outside the range.
    EXPECT_EQ(editor->mouseSpeed().value, editor->mouseSpeed().minimum);
    EXPECT_EQ(editor->scrollSpeed().value, editor->scrollSpeed().minimum);
    EXPECT_FALSE(editor->smooth());
    EXPECT_FALSE(editor->scrollSpeedEnabled());
    EXPECT_EQ(editor->keyInput().text(), "");
    EXPECT_EQ(editor->popupSelectedIndex(), -1);
    EXPECT_TRUE(controller->commits.empty());  // showing never commits
    EXPECT_EQ(editor->title(), "Pad \u25B8 Axis 1 \u25B8 Low");
    EXPECT_TRUE(editor->enabled());

    // No input differs from an unbound input: the editor is disabled and has no row at all
    // (NoRow), whereas an unbound input selects the None row.
    editor->loadOutputForInput(nullptr, nullptr);
    EXPECT_FALSE(editor->enabled());
    EXPECT_EQ(editor->selectedRow(), OutputEditor::NoRow);
    EXPECT_EQ(editor->title(), "");
    // With no input loaded there is nothing to bind an output to, so a row change must not reach
    // the controller.
    editor->outputTypeChanged(OutputEditor::MouseMove);
    EXPECT_TRUE(controller->commits.empty());
}

// Choosing a row commits at once, with the controls at their reset values: the first segment and
// the slider's minimum. The two mapping rows are tested apart, since without a chosen mapping they
// commit nothing.
TEST_F(OutputEditorTest, EachRowCommitsAsTable) {
    const struct {
        int row;
        nlohmann::json expected;
    } cases[] = {
        {OutputEditor::None, nullptr},
        // No key captured yet: the binding is removed until one is.
        {OutputEditor::KeyPress, nullptr},
        {OutputEditor::MouseMove, {{"type", "mouse move"}, {"axis", 0}, {"speed", 10.0}}},
        {OutputEditor::MouseButton, {{"type", "mouse button"}, {"button", 0}}},
        {OutputEditor::MouseScroll,
         {{"type", "mouse scroll"}, {"direction", 1}, {"speed", 1.0}, {"smooth", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // An unbound input is loaded again for each case so that no detail of the previous row
        // carries over. Clearing the commits makes the count below that of this one act.
        editor->loadOutputForInput(nullptr, axis);
        controller->commits.clear();
        editor->outputTypeChanged(c.row);
        ASSERT_EQ(controller->commits.size(), 1u);
        EXPECT_EQ(lastCommit(), c.expected);
        // The commit must name the very element that was loaded, since that is how the controller
        // knows which binding to replace.
        EXPECT_EQ(controller->inputs.back(), axis);
        EXPECT_EQ(editor->selectedRow(), c.row);
    }
}

// Segments are positions in a control, while the output stores a tag. For pointer directions and
// buttons the two numbers agree; for scroll directions they do not.
TEST_F(OutputEditorTest, EachSegmentCommitsItsTag) {
    editor->loadOutputForInput(nullptr, axis);
    for (std::size_t segment = 0; segment < 4; ++segment) {
        editor->mouseDirectionChanged(segment);
        EXPECT_EQ(lastCommit()["axis"], segment);
        EXPECT_EQ(lastCommit()["speed"], 10.0);
    }
    const std::int32_t buttons[] = {0, 1, 2, 3, 4};
    for (std::size_t segment = 0; segment < 5; ++segment) {
        editor->mouseButtonChanged(segment);
        EXPECT_EQ(lastCommit(),
                  (nlohmann::json{{"type", "mouse button"}, {"button", buttons[segment]}}));
        // Using a control of a row selects that row, so the user need not choose the row first.
        // Here the editor comes from the mouse move row.
        EXPECT_EQ(editor->selectedRow(), OutputEditor::MouseButton);
    }
    // Indexed by segment: segment 1 commits -1 and segment 3 commits -2. Loading has to turn the
    // tag back into a segment, as LoadingShowsEachKind checks.
    const std::int32_t directions[] = {1, -1, 2, -2};
    for (std::size_t segment = 0; segment < 4; ++segment) {
        editor->scrollDirectionChanged(segment);
        EXPECT_EQ(lastCommit()["direction"], directions[segment]);
        // Only one segment of each choice is selected; the others are cleared.
        EXPECT_EQ(editor->scrollDirection().selected, segment);
        EXPECT_FALSE(editor->mouseButton().selected);
        EXPECT_FALSE(editor->mouseDirection().selected);
    }
}

// Values outside a slider's range are brought to the nearer end, in the commit and on the slider
// alike. The mouse speed runs from 10 to 40, so -3 gives 10 and 1000 gives 40; the scroll speed
// runs from 1 to 20, so 99 gives 20.
TEST_F(OutputEditorTest, SlidersKeepToTheirRanges) {
    editor->loadOutputForInput(nullptr, axis);
    const struct {
        double dragged;
        double committed;
    } mouse[] = {{0, 10}, {25, 25}, {-3, 10}, {1000, 40}};
    for (const auto& c : mouse) {
        editor->mouseSpeedChanged(c.dragged);
        EXPECT_EQ(lastCommit()["speed"], c.committed) << c.dragged;
        EXPECT_EQ(editor->mouseSpeed().value, c.committed);
    }
    // The scroll slider is enabled only while the box is ticked, so it is ticked before dragging.
    // The commits below must then keep the scroll smooth.
    editor->scrollTypeChanged(true);
    const struct {
        double dragged;
        double committed;
    } scroll[] = {{7, 7}, {0, 1}, {99, 20}};
    for (const auto& c : scroll) {
        editor->scrollSpeedChanged(c.dragged);
        EXPECT_EQ(lastCommit()["speed"], c.committed) << c.dragged;
        EXPECT_EQ(lastCommit()["smooth"], true);
    }
}

// Ticking the box on an unbound input also selects the scroll kind. The slider goes to 10.5, the
// middle of 1 to 20, and unticking takes it back to its minimum of 1.
TEST_F(OutputEditorTest, TheSmoothBoxMovesAndEnablesTheScrollSlider) {
    editor->loadOutputForInput(nullptr, axis);
    editor->scrollTypeChanged(true);
    EXPECT_EQ(lastCommit(),
              (nlohmann::json{
                  {"type", "mouse scroll"}, {"direction", 1}, {"speed", 10.5}, {"smooth", true}}));
    EXPECT_TRUE(editor->scrollSpeedEnabled());
    EXPECT_EQ(editor->focusedControl(), OutputEditorControl::Smooth);
    editor->scrollTypeChanged(false);
    EXPECT_EQ(lastCommit(),
              (nlohmann::json{
                  {"type", "mouse scroll"}, {"direction", 1}, {"speed", 1.0}, {"smooth", false}}));
    EXPECT_FALSE(editor->scrollSpeedEnabled());
}

// The way back from output to controls: the tag of a stored output becomes a segment, so a scroll
// direction of -2 selects segment 3.
TEST_F(OutputEditorTest, LoadingShowsEachKind) {
    editor->loadOutputForInput(std::make_shared<GXOutputMouseScroll>(-2, 6, true), axis);
    EXPECT_EQ(editor->selectedRow(), OutputEditor::MouseScroll);
    EXPECT_EQ(editor->scrollDirection().selected, 3u);
    EXPECT_EQ(editor->scrollSpeed().value, 6);
    EXPECT_TRUE(editor->smooth());
    EXPECT_TRUE(editor->scrollSpeedEnabled());

    // A stored speed is shown as it is even when the scroll is not smooth. Loading does not put
    // the slider at 1 as unticking the box does; the slider is merely disabled.
    editor->loadOutputForInput(std::make_shared<GXOutputMouseScroll>(2, 6, false), axis);
    EXPECT_EQ(editor->scrollDirection().selected, 2u);
    EXPECT_EQ(editor->scrollSpeed().value, 6);
    EXPECT_FALSE(editor->scrollSpeedEnabled());

    // 17.5 has an exact float form, so the comparison with a double below needs no tolerance.
    editor->loadOutputForInput(std::make_shared<GXOutputMouseMove>(2, 17.5f), axis);
    EXPECT_EQ(editor->selectedRow(), OutputEditor::MouseMove);
    EXPECT_EQ(editor->mouseDirection().selected, 2u);
    EXPECT_EQ(editor->mouseSpeed().value, 17.5);

    editor->loadOutputForInput(std::make_shared<GXOutputMouseButton>(2), axis);
    EXPECT_EQ(editor->selectedRow(), OutputEditor::MouseButton);
    EXPECT_EQ(editor->mouseButton().selected, 2u);

    editor->loadOutputForInput(std::make_shared<GXOutputKeyPress>(49), axis);
    EXPECT_EQ(editor->selectedRow(), OutputEditor::KeyPress);
    EXPECT_EQ(editor->keyInput().text(), "\u2423");
    // The button selected by the load before must be gone, since a load resets the controls of the
    // other kinds.
    EXPECT_FALSE(editor->mouseButton().selected);
    // Covers the whole test: none of the loads above may have committed.
    EXPECT_TRUE(controller->commits.empty());
}

TEST_F(OutputEditorTest, TheKeyFieldCommitsAndClears) {
    editor->loadOutputForInput(nullptr, axis);
    // No key press row is selected yet. From the None row focusKey gives the key field the focus,
    // while from the mouse move row further down it takes the focus away.
    editor->focusKey();
    EXPECT_EQ(editor->focusedControl(), OutputEditorControl::KeyInput);
    KeyEventInfo a;
    // The native scan code is the Linux key code plus 8, as X11 keycodes are. Here 30 + 8 = 38
    // stands for the A key, which is committed as key 0.
    a.nativeScanCode = 30 + 8;  // KEY_A
    editor->keyInput().keyPress(a);
    EXPECT_EQ(editor->selectedRow(), OutputEditor::KeyPress);
    EXPECT_EQ(lastCommit(), keyPress(0));
    // A captured key ends the capture: the focus leaves the field, so the next key typed does not
    // replace the binding.
    EXPECT_EQ(editor->focusedControl(), OutputEditorControl::Kind);

    // Clearing the field removes the binding itself: a null is committed and the row falls back to
    // None.
    editor->keyInput().clear();
    EXPECT_EQ(editor->selectedRow(), OutputEditor::None);
    EXPECT_EQ(lastCommit(), nullptr);

    // Switching from a key press to a mouse move clears the key's display.
    editor->loadOutputForInput(std::make_shared<GXOutputKeyPress>(0), axis);
    editor->outputTypeChanged(OutputEditor::MouseMove);
    EXPECT_EQ(editor->keyInput().text(), "");
    // With row 3 selected, focusKey takes the focus from the key field.
    editor->setFocusedControl(OutputEditorControl::KeyInput);
    editor->focusKey();
    EXPECT_EQ(editor->focusedControl(), OutputEditorControl::None);

    // Choosing the key-press row gives the key field the focus for the next key.
    editor->outputTypeChanged(OutputEditor::KeyPress);
    EXPECT_EQ(editor->focusedControl(), OutputEditorControl::KeyInput);
}

TEST_F(OutputEditorTest, ThePopupCommitsTheMappingItHolds) {
    editor->loadOutputForInput(nullptr, axis);
    editor->mappingChosen(1);
    ASSERT_EQ(controller->commits.size(), 1u);
    // The JSON form carries just a name, so the output object is examined to show that the switch
    // leads to the very mapping in the list.
    auto output = std::dynamic_pointer_cast<GXOutputMapping>(controller->lastOutput);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->mapping(), controller->mappings[1]);
    // A chosen target is held as the mapping itself, with no separately stored name beside it.
    EXPECT_FALSE(output->mappingName().has_value());
    EXPECT_EQ(editor->selectedRow(), OutputEditor::MappingSwitch);

    // An index outside the pop-up is no choice.
    editor->mappingChosen(3);
    // The list has three items, so 3 is one past the end, and -1 is the value that stands for no
    // selection. Neither may add to the one commit above.
    editor->mappingChosen(-1);
    EXPECT_EQ(controller->commits.size(), 1u);
}

TEST_F(OutputEditorTest, TheSwitchRowWithNoMappingChosenCommitsNothing) {
    editor->loadOutputForInput(nullptr, axis);
    // Set back to zero after loading, so that the count covers the row change alone.
    controller->mappingQuestions = 0;
    editor->outputTypeChanged(OutputEditor::MappingSwitch);
    EXPECT_TRUE(controller->commits.empty());
    EXPECT_EQ(controller->mappingQuestions, 0);  // the no-selection index is never asked
    EXPECT_EQ(editor->selectedRow(), OutputEditor::MappingSwitch);

    // A pop-up out of step with the list (the controller's list is shorter) commits nothing.
    editor->mappingChosen(2);
    ASSERT_EQ(controller->commits.size(), 1u);
    // The list shrinks without an announcement. The pop-up still holds index 2 while the
    // controller's list now ends at 1, so the lookup finds no mapping, and committing then would
    // destroy the binding made just before.
    controller->mappings.pop_back();
    editor->outputTypeChanged(OutputEditor::MappingSwitch);
    EXPECT_EQ(controller->commits.size(), 1u);
}

// The pop-up follows the mapping object, not its name or its position. The stored name comes into
// play only once the mapping has left the list.
TEST_F(OutputEditorTest, RenamedMovedAndRemovedTargets) {
    auto target = controller->mappings[1];
    // Carries both the resolved mapping and the name it was stored under. The two drift apart when
    // the mapping is renamed, which the checks at the end rely on.
    auto stored = std::make_shared<GXOutputMapping>();
    stored->setMapping(target);
    stored->setMappingName(std::string("Racing"));
    editor->loadOutputForInput(stored, axis);
    EXPECT_EQ(editor->popupSelectedIndex(), 1);
    EXPECT_FALSE(editor->unknownMappingVisible());

    // Renamed: the same item, under its new title.
    target->setName("Rally");
    editor->mappingListDidChange(controller->mappings);
    EXPECT_EQ(editor->popupSelectedIndex(), 1);
    EXPECT_EQ(editor->popupTitles(), (std::vector<std::string>{"Default", "Rally", "Menus"}));

    // Moved: the selection follows the mapping itself.
    std::swap(controller->mappings[1], controller->mappings[2]);
    editor->mappingListDidChange(controller->mappings);
    EXPECT_EQ(editor->popupSelectedIndex(), 2);
    EXPECT_EQ(editor->popupTitles(), (std::vector<std::string>{"Default", "Menus", "Rally"}));

    // Removed: no selection, and loading the switch again shows the stored name.
    controller->mappings.erase(controller->mappings.begin() + 2);
    editor->mappingListDidChange(controller->mappings);
    EXPECT_EQ(editor->popupSelectedIndex(), -1);
    editor->loadOutputForInput(stored, axis);
    EXPECT_EQ(editor->selectedRow(), OutputEditor::MappingSwitch);
    EXPECT_EQ(editor->popupSelectedIndex(), -1);
    EXPECT_TRUE(editor->unknownMappingVisible());
    // The title is the name stored in the output, not Rally, the name the mapping had when it was
    // removed.
    EXPECT_EQ(editor->unknownMappingTitle(), "Racing");
    // Clicking the switch row then keeps the binding as it is.
    editor->outputTypeChanged(OutputEditor::MappingSwitch);
    EXPECT_TRUE(controller->commits.empty());
    // Picking a mapping hides the unknown target.
    editor->mappingChosen(1);
    EXPECT_FALSE(editor->unknownMappingVisible());
    EXPECT_EQ(std::dynamic_pointer_cast<GXOutputMapping>(controller->lastOutput)->mapping(),
              controller->mappings[1]);

    // Another kind hides it too.
    editor->loadOutputForInput(stored, axis);
    editor->outputTypeChanged(OutputEditor::MouseButton);
    EXPECT_FALSE(editor->unknownMappingVisible());
    // Disabling the editor hides it.
    editor->loadOutputForInput(stored, axis);
    editor->setEnabled(false);
    EXPECT_FALSE(editor->unknownMappingVisible());
}

using Side = OutputEditor::Side;
using Kind = TapOrHoldSide::Kind;

// The two sides offer different kinds, so a position holds for one side: KeyPress is at 4 for a
// tap and at 6 for a hold. A kind the side does not offer gives the size of the list, which
// sideKindChosen ignores.
std::size_t positionOf(const TapOrHoldSide& side, Kind kind) {
    const auto& kinds = side.kinds();
    return static_cast<std::size_t>(std::find(kinds.begin(), kinds.end(), kind) - kinds.begin());
}

TEST_F(OutputEditorTest, AMappingWhileHeldTakesItsTargetFromTheList) {
    editor->loadOutputForInput(nullptr, axis);
    // The row alone chooses no mapping: nothing is committed, and no question asked.
    controller->mappingQuestions = 0;
    editor->outputTypeChanged(OutputEditor::MappingWhileHeld);
    EXPECT_TRUE(controller->commits.empty());
    EXPECT_EQ(controller->mappingQuestions, 0);
    EXPECT_EQ(editor->selectedRow(), OutputEditor::MappingWhileHeld);

    editor->mappingWhileHeldChosen(2);
    // The name in the JSON is taken from the chosen mapping, as no name was set on the output.
    EXPECT_EQ(lastCommit(), (nlohmann::json{{"type", "mapping while held"}, {"name", "Menus"}}));
    auto layer = std::dynamic_pointer_cast<GXOutputMappingWhileHeld>(controller->lastOutput);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->mapping(), controller->mappings[2]);
    EXPECT_EQ(editor->focusedControl(), OutputEditorControl::WhileHeldPopup);
    // The switch's pop-up is another one: it keeps no selection.
    EXPECT_EQ(editor->popupSelectedIndex(), -1);
    editor->mappingWhileHeldChosen(3);
    EXPECT_EQ(controller->commits.size(), 1u);

    // Loading shows the target, and follows it through a move of the list.
    editor->loadOutputForInput(layer, low);
    EXPECT_EQ(editor->selectedRow(), OutputEditor::MappingWhileHeld);
    EXPECT_EQ(editor->whileHeldTarget().selectedIndex(), 2);
    // Menus moves from 2 to 0, and the selection must go with it once the list is announced.
    std::swap(controller->mappings[0], controller->mappings[2]);
    editor->mappingListDidChange(controller->mappings);
    EXPECT_EQ(editor->whileHeldTarget().selectedIndex(), 0);

    // A target the list does not have is named, and another kind forgets it.
    auto stray = std::make_shared<GXOutputMappingWhileHeld>();
    stray->setMappingName(std::string("Gone"));
    editor->loadOutputForInput(stray, low);
    EXPECT_EQ(editor->whileHeldTarget().selectedIndex(), -1);
    EXPECT_TRUE(editor->whileHeldTarget().unknownVisible());
    EXPECT_EQ(editor->whileHeldTarget().unknownTitle(), "Gone");
    EXPECT_FALSE(editor->unknownMappingVisible());  // the switch's own stays hidden
    editor->outputTypeChanged(OutputEditor::None);
    EXPECT_FALSE(editor->whileHeldTarget().unknownVisible());
    // One commit came from choosing Menus and one from the None row. The refused index, the loads
    // and the list change added none.
    EXPECT_EQ(controller->commits.size(), 2u);
}

// A case is a series of user acts on an unbound input, with the form the last commit must have.
// The first act selects the tap-or-hold row by itself, and an unfinished side, such as a key press
// with no key yet, is left out while the rest is committed.
TEST_F(OutputEditorTest, EachActOnATapOrHoldCommitsBothSidesAsTable) {
    using Act = std::function<void(OutputEditor&)>;
    // The position is looked up when the act runs, on the editor under test, because it depends on
    // the side.
    const auto kind = [](Side side, Kind k) {
        return Act([side, k](OutputEditor& e) { e.sideKindChosen(side, positionOf(e.side(side), k)); });
    };
    const auto detail = [](Side side, std::int64_t i) {
        return Act([side, i](OutputEditor& e) { e.sideDetailChosen(side, i); });
    };
    const auto ms = [](int value) { return Act([value](OutputEditor& e) { e.holdTimeChanged(value); }); };
    // The key goes in through the side's own key field, as a typed key would. The scan code is
    // given as the Linux key code, and 8 is added for the native one.
    const auto key = [](Side side, int scanCode) {
        return Act([side, scanCode](OutputEditor& e) {
            KeyEventInfo event;
            event.nativeScanCode = static_cast<std::uint32_t>(scanCode + 8);
            e.side(side).keyInput().keyPress(event);
        });
    };
    // A side without an output is missing from the form rather than null, so null arguments are
    // left out here. A null entry would make the comparison fail.
    const auto tapOrHold = [](nlohmann::json tap, nlohmann::json hold, int time) {
        nlohmann::json form{{"type", "tap or hold"}, {"ms", time}};
        if (!tap.is_null()) form["tap"] = tap;
        if (!hold.is_null()) form["hold"] = hold;
        return form;
    };
    const nlohmann::json racingLayer{{"type", "mapping while held"}, {"name", "Racing"}};
    const struct {
        const char* name;
        std::vector<Act> acts;
        nlohmann::json expected;
        std::size_t refusedActs = 0;  // acts that change nothing and commit nothing
    } cases[] = {
        {"the row alone", {[](OutputEditor& e) { e.outputTypeChanged(OutputEditor::TapOrHold); }},
         tapOrHold(nullptr, nullptr, 200)},
        {"a key press waits for its key", {kind(Side::Tap, Kind::KeyPress)},
         tapOrHold(nullptr, nullptr, 200)},
        {"tap for A", {kind(Side::Tap, Kind::KeyPress), key(Side::Tap, 30)},
         tapOrHold(keyPress(0), nullptr, 200)},
        {"hold for a layer", {kind(Side::Hold, Kind::MappingWhileHeld), detail(Side::Hold, 1)},
         tapOrHold(nullptr, racingLayer, 200)},
        {"tap for a key, hold for a layer, after a second",
         {kind(Side::Tap, Kind::KeyPress), key(Side::Tap, 30),
          kind(Side::Hold, Kind::MappingWhileHeld), detail(Side::Hold, 1), ms(1000)},
         tapOrHold(keyPress(0), racingLayer, 1000)},
        {"a layer with no mapping chosen is left out", {kind(Side::Hold, Kind::MappingWhileHeld)},
         tapOrHold(nullptr, nullptr, 200)},
        {"tap switches to Menus", {kind(Side::Tap, Kind::MappingSwitch), detail(Side::Tap, 2)},
         tapOrHold({{"type", "mapping"}, {"name", "Menus"}}, nullptr, 200)},
        {"tap for the middle button", {kind(Side::Tap, Kind::MouseButton), detail(Side::Tap, 2)},
         tapOrHold({{"type", "mouse button"}, {"button", 2}}, nullptr, 200)},
        {"hold moves the pointer left", {kind(Side::Hold, Kind::MouseMove)},
         tapOrHold(nullptr, {{"type", "mouse move"}, {"axis", 0}, {"speed", 10.0}}, 200)},
        {"hold scrolls down",
         {kind(Side::Hold, Kind::MouseScroll), detail(Side::Hold, 1)},
         tapOrHold(nullptr,
                   {{"type", "mouse scroll"}, {"direction", -1}, {"speed", 1.0}, {"smooth", false}},
                   200)},
        {"a detail the kind has not is no act",
         {kind(Side::Hold, Kind::MouseButton), detail(Side::Hold, 5), detail(Side::Hold, -1)},
         tapOrHold(nullptr, {{"type", "mouse button"}, {"button", 0}}, 200), 2},
        {"another kind forgets the side's detail",
         {kind(Side::Tap, Kind::MouseButton), detail(Side::Tap, 1), kind(Side::Tap, Kind::Nothing),
          kind(Side::Tap, Kind::MouseButton)},
         tapOrHold({{"type", "mouse button"}, {"button", 0}}, nullptr, 200)},
        {"the time keeps to its range", {ms(10)}, tapOrHold(nullptr, nullptr, 50)},
        {"the time keeps to its range above", {ms(5000)}, tapOrHold(nullptr, nullptr, 2000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor->loadOutputForInput(nullptr, axis);
        controller->commits.clear();
        // An accepted act makes one commit. The tap for a key with a layer on hold after a second
        // takes five acts and so five commits, the last of them holding both sides and 1000. Of
        // the three acts in the mouse button case with bad details two are refused, which leaves
        // one commit.
        for (const Act& act : c.acts) act(*editor);
        EXPECT_EQ(lastCommit(), c.expected);
        EXPECT_EQ(controller->commits.size(), c.acts.size() - c.refusedActs);
        EXPECT_EQ(editor->selectedRow(), OutputEditor::TapOrHold);
        // What is committed is what a file would read back.
        EXPECT_EQ(GXOutputTapOrHold::refusalOfForm(lastCommit()), "");
    }
}

// A tap has no duration, so the pointer move and the scroll, which go on for as long as they are
// held, are offered for the hold side alone. The order in these lists is the order of the
// positions passed to sideKindChosen.
TEST_F(OutputEditorTest, ATapOffersNoContinuousKind) {
    const auto& tapKinds = editor->side(Side::Tap).kinds();
    const auto& holdKinds = editor->side(Side::Hold).kinds();
    EXPECT_EQ(tapKinds, (std::vector<Kind>{Kind::Nothing, Kind::MouseButton, Kind::MappingSwitch,
                                           Kind::MappingWhileHeld, Kind::KeyPress}));
    EXPECT_EQ(holdKinds, (std::vector<Kind>{Kind::Nothing, Kind::MouseButton, Kind::MappingSwitch,
                                            Kind::MappingWhileHeld, Kind::MouseMove,
                                            Kind::MouseScroll, Kind::KeyPress}));
    editor->loadOutputForInput(nullptr, axis);
    // The size is one past the last position, so the choice is ignored and the side stays as it
    // was.
    editor->sideKindChosen(Side::Tap, tapKinds.size());
    EXPECT_TRUE(controller->commits.empty());
    EXPECT_EQ(editor->side(Side::Tap).kind(), Kind::Nothing);
    // A continuous tap, which no file gives, is shown as nothing.
    editor->loadOutputForInput(std::make_shared<GXOutputTapOrHold>(
                                   std::make_shared<GXOutputMouseMove>(1, 5), nullptr, 300),
                               axis);
    EXPECT_EQ(editor->side(Side::Tap).kind(), Kind::Nothing);
    // Dropping the tap from the display does not discard the rest of the output: its time is still
    // shown.
    EXPECT_EQ(editor->holdMs(), 300);
}

TEST_F(OutputEditorTest, LoadingATapOrHoldShowsBothSidesAndKeepsWhatItDoesNotShow) {
    auto racing = std::make_shared<GXOutputMappingWhileHeld>();
    racing->setMapping(controller->mappings[1]);
    editor->loadOutputForInput(
        std::make_shared<GXOutputTapOrHold>(std::make_shared<GXOutputKeyPress>(49), racing, 450),
        axis);
    EXPECT_EQ(editor->selectedRow(), OutputEditor::TapOrHold);
    EXPECT_EQ(editor->side(Side::Tap).kind(), Kind::KeyPress);
    EXPECT_EQ(editor->side(Side::Tap).keyInput().text(), "\u2423");
    EXPECT_EQ(editor->side(Side::Hold).kind(), Kind::MappingWhileHeld);
    // The side's detail is here a position in the mapping list: Racing is at 1. For a mouse button
    // or a scroll it is a segment instead.
    EXPECT_EQ(editor->side(Side::Hold).detailIndex(), 1);
    EXPECT_EQ(editor->holdMs(), 450);
    EXPECT_TRUE(controller->commits.empty());

    // A hold's speed and smoothness, not shown, survive a change of its direction.
    editor->loadOutputForInput(
        std::make_shared<GXOutputTapOrHold>(nullptr,
                                            std::make_shared<GXOutputMouseScroll>(2, 7, true)),
        axis);
    EXPECT_EQ(editor->side(Side::Hold).kind(), Kind::MouseScroll);
    EXPECT_EQ(editor->side(Side::Hold).detailIndex(), 2);
    // Segment 3 means direction -2. A scroll chosen afresh would have speed 1 and not be smooth,
    // so 7 and true can only come from the loaded output.
    editor->sideDetailChosen(Side::Hold, 3);
    EXPECT_EQ(lastCommit()["hold"],
              (nlohmann::json{
                  {"type", "mouse scroll"}, {"direction", -2}, {"speed", 7.0}, {"smooth", true}}));

    // A side's target that left the list is kept by name when the other side changes.
    auto stray = std::make_shared<GXOutputMapping>();
    stray->setMappingName(std::string("Gone"));
    editor->loadOutputForInput(std::make_shared<GXOutputTapOrHold>(stray, nullptr), axis);
    EXPECT_EQ(editor->side(Side::Tap).detailIndex(), -1);
    EXPECT_TRUE(editor->side(Side::Tap).targets().unknownVisible());
    // A change of the time commits the whole output again. The tap has no selection in the list at
    // this point, so without the kept name this commit would drop it.
    editor->holdTimeChanged(900);
    EXPECT_EQ(lastCommit()["tap"], (nlohmann::json{{"type", "mapping"}, {"name", "Gone"}}));

    // Another row empties both sides and puts the time back.
    editor->outputTypeChanged(OutputEditor::MouseButton);
    EXPECT_EQ(editor->side(Side::Tap).kind(), Kind::Nothing);
    EXPECT_FALSE(editor->side(Side::Tap).targets().unknownVisible());
    EXPECT_EQ(editor->holdMs(), GXOutputTapOrHold::kDefaultMs);
}

// Both sides have a key field of their own, and the commit is built from both, so typing into one
// must leave the other's key in place.
TEST_F(OutputEditorTest, ASidesKeyFieldCapturesAndClearsOnlyItsSide) {
    editor->loadOutputForInput(std::make_shared<GXOutputTapOrHold>(
                                   nullptr, std::make_shared<GXOutputKeyPress>(1)),
                               axis);
    editor->sideKindChosen(Side::Tap, positionOf(editor->side(Side::Tap), Kind::KeyPress));
    // Choosing the key press kind puts the focus in that side's field, ready for the key. Once the
    // key is captured the focus goes back to the side's kind.
    EXPECT_EQ(editor->focusedControl(), OutputEditorControl::TapKey);
    KeyEventInfo b;
    b.nativeScanCode = 48 + 8;  // KEY_B
    editor->side(Side::Tap).keyInput().keyPress(b);
    EXPECT_EQ(lastCommit()["tap"], keyPress(11));
    EXPECT_EQ(lastCommit()["hold"], keyPress(1));
    EXPECT_EQ(editor->focusedControl(), OutputEditorControl::TapKind);
    EXPECT_EQ(editor->keyInput().text(), "");  // the row's own field is not touched

    // Clearing a side's key makes that side nothing but keeps the row and the other side. Clearing
    // the key press row's own field, by contrast, removes the whole binding.
    editor->side(Side::Hold).keyInput().clear();
    EXPECT_EQ(editor->selectedRow(), OutputEditor::TapOrHold);
    EXPECT_EQ(lastCommit(), (nlohmann::json{{"type", "tap or hold"}, {"ms", 200}, {"tap", keyPress(11)}}));
    EXPECT_EQ(editor->side(Side::Hold).kind(), Kind::Nothing);
}

}  // namespace
}  // namespace garvish
