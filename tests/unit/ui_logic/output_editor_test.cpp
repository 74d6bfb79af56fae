#include "ui_logic/output_editor.h"

#include <gtest/gtest.h>

#include "foundation/localized_strings.h"
#include "mapping/output_key_press.h"
#include "mapping/output_mapping.h"
#include "mapping/output_mouse_button.h"
#include "mapping/output_mouse_move.h"
#include "mapping/output_mouse_scroll.h"
#include "ui_logic/mapping_list_answers.h"

namespace garvish {
namespace {

// The main controller as the editor sees it: the list's mappings by position (none outside
// it) and every commit, as the serialized form of the output.
class FakeMainController final : public GXOutputViewControllerDelegate {
public:
    std::shared_ptr<GXMapping> outputViewControllerMappingForIndex(OutputEditor&,
                                                                   std::uint64_t index) override {
        ++mappingQuestions;
        return elementAtIndex(mappings, index);
    }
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

class OutputEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = setStringTable(std::make_shared<MapStringTable>());
        controller->mappings = {std::make_shared<GXMapping>("Default"),
                                std::make_shared<GXMapping>("Racing"),
                                std::make_shared<GXMapping>("Menus")};
        editor->setDelegate(controller);
        editor->mappingListDidChange(controller->mappings);
    }
    void TearDown() override { setStringTable(previous_); }

    nlohmann::json lastCommit() const {
        return controller->commits.empty() ? nlohmann::json("no commit")
                                           : controller->commits.back();
    }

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

nlohmann::json keyPress(int code) { return {{"type", "key press"}, {"key", code}}; }

TEST_F(OutputEditorTest, AnUnboundInputShowsRowZeroWithEveryControlReset) {
    editor->loadOutputForInput(std::make_shared<GXOutputMouseScroll>(1, 5, true), low);
    editor->loadOutputForInput(nullptr, low);
    EXPECT_EQ(editor->selectedRow(), OutputEditor::None);
    EXPECT_FALSE(editor->mouseDirection().selected);
    EXPECT_FALSE(editor->mouseButton().selected);
    EXPECT_FALSE(editor->scrollDirection().selected);
    EXPECT_EQ(editor->mouseSpeed().value, editor->mouseSpeed().minimum);
    EXPECT_EQ(editor->scrollSpeed().value, editor->scrollSpeed().minimum);
    EXPECT_FALSE(editor->smooth());
    EXPECT_FALSE(editor->scrollSpeedEnabled());
    EXPECT_EQ(editor->keyInput().text(), "");
    EXPECT_EQ(editor->popupSelectedIndex(), -1);
    EXPECT_TRUE(controller->commits.empty());  // showing never commits
    EXPECT_EQ(editor->title(), "Pad \u25B8 Axis 1 \u25B8 Low");
    EXPECT_TRUE(editor->enabled());

    editor->loadOutputForInput(nullptr, nullptr);
    EXPECT_FALSE(editor->enabled());
    EXPECT_EQ(editor->selectedRow(), OutputEditor::NoRow);
    EXPECT_EQ(editor->title(), "");
    editor->outputTypeChanged(OutputEditor::MouseMove);
    EXPECT_TRUE(controller->commits.empty());
}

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
        editor->loadOutputForInput(nullptr, axis);
        controller->commits.clear();
        editor->outputTypeChanged(c.row);
        ASSERT_EQ(controller->commits.size(), 1u);
        EXPECT_EQ(lastCommit(), c.expected);
        EXPECT_EQ(controller->inputs.back(), axis);
        EXPECT_EQ(editor->selectedRow(), c.row);
    }
}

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
        EXPECT_EQ(editor->selectedRow(), OutputEditor::MouseButton);
    }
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

TEST_F(OutputEditorTest, LoadingShowsEachKind) {
    editor->loadOutputForInput(std::make_shared<GXOutputMouseScroll>(-2, 6, true), axis);
    EXPECT_EQ(editor->selectedRow(), OutputEditor::MouseScroll);
    EXPECT_EQ(editor->scrollDirection().selected, 3u);
    EXPECT_EQ(editor->scrollSpeed().value, 6);
    EXPECT_TRUE(editor->smooth());
    EXPECT_TRUE(editor->scrollSpeedEnabled());

    editor->loadOutputForInput(std::make_shared<GXOutputMouseScroll>(2, 6, false), axis);
    EXPECT_EQ(editor->scrollDirection().selected, 2u);
    EXPECT_EQ(editor->scrollSpeed().value, 6);
    EXPECT_FALSE(editor->scrollSpeedEnabled());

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
    EXPECT_FALSE(editor->mouseButton().selected);
    EXPECT_TRUE(controller->commits.empty());
}

TEST_F(OutputEditorTest, TheKeyFieldCommitsAndClears) {
    editor->loadOutputForInput(nullptr, axis);
    editor->focusKey();
    EXPECT_EQ(editor->focusedControl(), OutputEditorControl::KeyInput);
    KeyEventInfo a;
    a.nativeScanCode = 30 + 8;  // KEY_A
    editor->keyInput().keyPress(a);
    EXPECT_EQ(editor->selectedRow(), OutputEditor::KeyPress);
    EXPECT_EQ(lastCommit(), keyPress(0));
    EXPECT_EQ(editor->focusedControl(), OutputEditorControl::Kind);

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
    auto output = std::dynamic_pointer_cast<GXOutputMapping>(controller->lastOutput);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->mapping(), controller->mappings[1]);
    EXPECT_FALSE(output->mappingName().has_value());
    EXPECT_EQ(editor->selectedRow(), OutputEditor::MappingSwitch);

    // An index outside the pop-up is no choice.
    editor->mappingChosen(3);
    editor->mappingChosen(-1);
    EXPECT_EQ(controller->commits.size(), 1u);
}

TEST_F(OutputEditorTest, TheSwitchRowWithNoMappingChosenCommitsNothing) {
    editor->loadOutputForInput(nullptr, axis);
    controller->mappingQuestions = 0;
    editor->outputTypeChanged(OutputEditor::MappingSwitch);
    EXPECT_TRUE(controller->commits.empty());
    EXPECT_EQ(controller->mappingQuestions, 0);  // the no-selection index is never asked
    EXPECT_EQ(editor->selectedRow(), OutputEditor::MappingSwitch);

    // A pop-up out of step with the list (the controller's list is shorter) commits nothing.
    editor->mappingChosen(2);
    ASSERT_EQ(controller->commits.size(), 1u);
    controller->mappings.pop_back();
    editor->outputTypeChanged(OutputEditor::MappingSwitch);
    EXPECT_EQ(controller->commits.size(), 1u);
}

TEST_F(OutputEditorTest, RenamedMovedAndRemovedTargets) {
    auto target = controller->mappings[1];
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

}  // namespace
}  // namespace garvish
