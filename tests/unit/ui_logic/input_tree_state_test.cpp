/*
 * Runs the state behind a tree of input devices without a window: a fake controller supplies the
 * devices, a fake outline plays the view, and an in-memory defaults store keeps what must outlive
 * a run. Calls go both ways. The state asks the outline to expand or select, the outline reports
 * back through itemDidExpand and selectionDidChange, and the state then stores the change or tells
 * the controller. The tests update the controller's device list before they announce an added or
 * removed device, because the state reads that list through its delegate.
 */
#include "ui_logic/input_tree_state.h"

#include <gtest/gtest.h>

#include <set>

namespace garvish {
namespace {

using Element = std::shared_ptr<GXInputPathElement>;

// Builds an element and hooks it into its parent. An element without a parent is a device and gets
// "1:2:" plus its name, so Pad("1") has the device "1:2:1"; below a device the name alone is
// passed. With leaf set to false the element starts with an empty list of children, which is not
// the same as having no list at all.
Element node(const std::string& name, const Element& parent, bool leaf = true) {
    auto element = std::make_shared<GXInputPathElement>(
        name, parent ? std::optional<std::string>(name) : std::optional<std::string>("1:2:" + name),
        parent);
    if (!leaf) element->setChildren(GXInputPathElement::Children{});
    if (parent) {
        // A leaf given as parent has no list yet, so value_or supplies an empty one. The list is
        // extended as a local value and takes effect only through setChildren.
        auto children = parent->children().value_or(GXInputPathElement::Children{});
        children.push_back(element);
        parent->setChildren(children);
    }
    return element;
}

// A pad: device > Axis 1 > Low, High; device > Button 1.
struct Pad {
    explicit Pad(const std::string& index) {
        device = node(index, nullptr, false);
        axis = node("Axis 1", device, false);
        low = node("Low", axis);
        // High is needed only as a second child of the axis, so no member keeps it.
        node("High", axis);
        button = node("Button 1", device);
    }
    Element device, axis, low, button;
};

// The main controller: a list of devices it owns; records what it is told.
class FakeController final : public GXDeviceViewControllerDelegate {
public:
    std::int64_t numberOfDevicesInDeviceList(InputTreeState&) override {
        return static_cast<std::int64_t>(devices.size());
    }
    Element deviceViewControllerDeviceForIndex(InputTreeState&, std::uint64_t index) override {
        // An index past the end gives null instead of reading outside the vector.
        return index < devices.size() ? devices[index] : nullptr;
    }
    Element deviceViewControllerElementForUID(InputTreeState&, std::string_view uid) override {
        // Devices are searched in list order and the first match wins, so only devices still in
        // the list can be found.
        for (const auto& device : devices)
            if (auto found = device->elementForUID(uid)) return found;
        return nullptr;
    }
    void deviceViewControllerDidSelectDevice(InputTreeState&, const Element& e) override {
        calls.push_back("device " + e->name());
    }
    void deviceViewControllerDidSelectBranch(InputTreeState&, const Element& e) override {
        calls.push_back("branch " + e->name());
    }
    void deviceViewControllerDidSelectHandler(InputTreeState&, const Element& e) override {
        calls.push_back("handler " + e->name());
    }
    void deviceViewControllerDidSelectNothing(InputTreeState&) override {
        calls.push_back("nothing");
    }
    std::vector<Element> devices;
    std::vector<std::string> calls;
};

// The outline: an element has a row when every ancestor is expanded and its device is shown.
class FakeTree final : public InputTreeView {
public:
    void expandItem(const Element& e) override {
        // A leaf has nothing to open.
        if (!e->children() || e->children()->empty()) return;
        // insert().second is false for an element that is already open, so a repeated expansion is
        // not reported. The element is recorded before the state is told, so hasRow already counts
        // it if the state calls back.
        if (expanded.insert(e.get()).second && state) state->itemDidExpand(e);
    }
    Element selectedItem() const override { return selected; }
    bool selectAndScrollTo(const Element& e) override {
        // Without a row the selection stays as it was and false tells the caller so. In contrast,
        // selectItem clears the selection in that case.
        if (!hasRow(e)) return false;
        select(e);
        return true;
    }
    void selectItem(const Element& e) override { select(hasRow(e) ? e : nullptr); }
    void insertDeviceRow(std::uint64_t) override { ++inserts; }
    void removeDeviceRow(std::uint64_t) override { ++removals; }
    void reloadData() override { ++reloads; }

    bool hasRow(const Element& e) const {
        if (!e) return false;
        // Walks up through the ancestors: Low has a row only when both Axis 1 and the device are
        // in the expanded set. The element's own expansion does not matter.
        for (auto p = e->parent(); p; p = p->parent())
            if (!expanded.count(p.get())) return false;
        return true;
    }
    void select(const Element& e) {
        // Selecting the same element again is silent, so each recorded controller call stands for
        // a real change. The new selection is stored before the notification because the state
        // reads it back through selectedItem.
        if (e == selected) return;
        selected = e;
        if (state) state->selectionDidChange();
    }
    std::set<const GXInputPathElement*> expanded;
    Element selected;
    // Not owned. It points at the state that makeTree returned, so that state must be alive
    // whenever the outline is expanded or its selection changes.
    InputTreeState* state = nullptr;
    int inserts = 0, removals = 0, reloads = 0;
};

class InputTreeStateTest : public ::testing::Test {
protected:
    // Each call makes a new outline and a new state over the same defaults and controller, which
    // is how a test imitates a restart. The outline gets its pointer to the state last, as the
    // state needs the outline to be constructed.
    std::unique_ptr<InputTreeState> makeTree() {
        tree = std::make_shared<FakeTree>();
        auto state = std::make_unique<InputTreeState>(defaults, tree);
        state->setDelegate(controller);
        tree->state = state.get();
        return state;
    }
    void connect(InputTreeState& state, const Element& device) {
        // The device goes into the list first, so that it can be found by index or UID while the
        // state handles the addition. Its index is then the last one, size() - 1.
        controller->devices.push_back(device);
        state.addedDeviceAtIndex(device, controller->devices.size() - 1);
    }

    std::shared_ptr<MemoryUserDefaults> defaults = std::make_shared<MemoryUserDefaults>();
    std::shared_ptr<FakeController> controller = std::make_shared<FakeController>();
    std::shared_ptr<FakeTree> tree;
};

TEST_F(InputTreeStateTest, ExpansionAndSelectionSurviveARestart) {
    // The inner block ends the first state's life, so the second one can learn about the expansion
    // and selection only from the shared defaults.
    Pad pad("1");
    {
        auto state = makeTree();
        connect(*state, pad.device);
        state->expandAndSelectItem(pad.low);
        EXPECT_EQ(state->selectedHandler(), pad.low);
        EXPECT_EQ(controller->calls.back(), "handler Low");
        // Selecting Low opens its ancestors from the outside in, and the list keeps that order:
        // device first, then axis.
        EXPECT_EQ(state->expanded(),
                  (std::vector<std::string>{pad.device->uid(), pad.axis->uid()}));
    }
    // The next launch: the same pad, built anew, comes back open and selected.
    controller->devices.clear();
    controller->calls.clear();
    Pad again("1");
    auto state = makeTree();
    connect(*state, again.device);
    EXPECT_TRUE(tree->expanded.count(again.device.get()));
    EXPECT_TRUE(tree->expanded.count(again.axis.get()));
    // The elements are new objects, so the match must have been made by UID, not by pointer.
    // Restoring yields a single "handler Low" call, with no calls for the ancestors opened on the
    // way.
    EXPECT_EQ(tree->selected, again.low);
    EXPECT_EQ(controller->calls, std::vector<std::string>{"handler Low"});
    EXPECT_FALSE(state->noDevicesNoticeVisible());
}

TEST_F(InputTreeStateTest, KnownExpansionsAreNotRewrittenCollapsesAlwaysAre) {
    Pad pad("1");
    auto state = makeTree();
    controller->devices.push_back(pad.device);
    state->itemDidExpand(pad.axis);
    // Counted after the first expansion, so the comparison below covers the repeated one alone.
    const int writes = defaults->writeCount();
    state->itemDidExpand(pad.axis);
    EXPECT_EQ(defaults->writeCount(), writes);
    // A collapse is written even when it removes nothing, hence exactly one more write.
    state->itemDidCollapse(pad.button);  // never expanded
    EXPECT_EQ(defaults->writeCount(), writes + 1);
    state->itemDidCollapse(pad.axis);
    EXPECT_TRUE(state->expanded().empty());
    // With the last row collapsed an empty array is stored; the key is not removed.
    EXPECT_EQ(defaults->objectForKey(kExpandedRowsDefaultsKey), nlohmann::json::array());
}

TEST_F(InputTreeStateTest, StoredValuesOfTheWrongShapeAreIgnored) {
    // A plain string where an array is expected counts as no expansions. In an array of mixed
    // values the strings are kept in order and the others dropped, so "a", 3, null, "b" gives "a",
    // "b".
    defaults->setObjectForKey(kExpandedRowsDefaultsKey, "1:2:1");
    EXPECT_TRUE(makeTree()->expanded().empty());
    defaults->setObjectForKey(kExpandedRowsDefaultsKey,
                              nlohmann::json::array({"a", 3, nullptr, "b"}));
    EXPECT_EQ(makeTree()->expanded(), (std::vector<std::string>{"a", "b"}));
    // A remembered selection of another device leaves the selection empty.
    defaults->setObjectForKey(kSelectedInputDefaultsKey, "9:9:9~Button 1");
    auto state = makeTree();
    Pad pad("1");
    connect(*state, pad.device);
    EXPECT_EQ(tree->selected, nullptr);
}

TEST_F(InputTreeStateTest, SelectionKinds) {
    Pad pad("1");
    auto state = makeTree();
    connect(*state, pad.device);
    // The refusal for a device concerns shouldSelectItem only. When the outline selects a device
    // all the same, as below, the change is still reported as a device selection.
    EXPECT_FALSE(state->shouldSelectItem(pad.device));
    EXPECT_TRUE(state->shouldSelectItem(pad.axis));
    // Writes to the set directly, without expandItem, so the state is not told of an expansion.
    tree->expanded.insert(pad.device.get());
    tree->select(pad.axis);
    tree->select(pad.device);
    tree->select(nullptr);
    EXPECT_EQ(controller->calls,
              (std::vector<std::string>{"branch Axis 1", "device 1", "nothing"}));
    // Selecting nothing came last but did not erase the stored value, which still names the device
    // selected before it.
    EXPECT_EQ(defaults->stringForKey(kSelectedInputDefaultsKey), pad.device->uid());
    tree->select(pad.axis);
    EXPECT_EQ(state->selectedHandler(), nullptr);  // a branch is not a handler
}

TEST_F(InputTreeStateTest, NoticesAsTable) {
    Pad pad("1");
    auto state = makeTree();
    EXPECT_TRUE(state->hidStoppedNoticeVisible());
    EXPECT_FALSE(state->noDevicesNoticeVisible());
    state->hidStarted();
    EXPECT_TRUE(state->noDevicesNoticeVisible());
    EXPECT_FALSE(state->hidStoppedNoticeVisible());
    connect(*state, pad.device);
    EXPECT_FALSE(state->noDevicesNoticeVisible());
    // The list is emptied before the removal is announced, so the state finds no devices when it
    // decides on the notice.
    controller->devices.clear();
    state->removedDeviceAtIndex(0);
    EXPECT_TRUE(state->noDevicesNoticeVisible());

    connect(*state, pad.device);
    state->hidStopped();
    // The counter runs from the start of the test, so starting, adding, removing and stopping
    // together caused one reload.
    EXPECT_EQ(tree->reloads, 1);
    controller->devices.clear();
    state->removedDeviceAtIndex(0);
    // While HID is stopped an empty list does not bring up the notice about missing devices; the
    // two notices are not shown together.
    EXPECT_FALSE(state->noDevicesNoticeVisible());
    EXPECT_TRUE(state->hidStoppedNoticeVisible());
}

TEST_F(InputTreeStateTest, ModelAnswersNeverReadOutsideTheLists) {
    Pad pad("1");
    auto state = makeTree();
    // addedDeviceAtIndex is not called here: the answers for the root come from asking the
    // delegate. A null item stands for that root, and indexes are signed, so -1 has to be refused
    // as well as 1.
    controller->devices.push_back(pad.device);
    EXPECT_EQ(state->numberOfChildrenOfItem(nullptr), 1);
    EXPECT_EQ(state->childOfItem(0, nullptr), pad.device);
    EXPECT_EQ(state->childOfItem(1, nullptr), nullptr);
    EXPECT_EQ(state->childOfItem(-1, nullptr), nullptr);
    EXPECT_EQ(state->numberOfChildrenOfItem(pad.device), 2);
    EXPECT_EQ(state->childOfItem(1, pad.device), pad.button);
    EXPECT_EQ(state->childOfItem(2, pad.device), nullptr);
    EXPECT_EQ(state->childOfItem(0, pad.low), nullptr);
    EXPECT_EQ(state->numberOfChildrenOfItem(pad.low), 0);
    EXPECT_TRUE(state->isItemExpandable(nullptr));
    EXPECT_TRUE(state->isItemExpandable(pad.axis));
    EXPECT_FALSE(state->isItemExpandable(pad.low));
    EXPECT_EQ(state->objectValueForItem(nullptr), "root");
    EXPECT_EQ(state->objectValueForItem(pad.axis), "Axis 1");
    // An element with an empty list of children is a branch that does not expand.
    auto empty = node("Hat Switch 1", pad.device, false);
    EXPECT_FALSE(state->isItemExpandable(empty));
}

TEST_F(InputTreeStateTest, ExpandAndSelectOfAnElementWithNoRowChangesNothing) {
    Pad pad("1");
    auto state = makeTree();
    connect(*state, pad.device);
    state->expandAndSelectItem(pad.button);
    // Selecting the button has just been recorded, so the list is emptied to show that the null
    // call adds nothing.
    controller->calls.clear();
    state->expandAndSelectItem(nullptr);
    EXPECT_EQ(tree->selected, pad.button);
    EXPECT_TRUE(controller->calls.empty());
}

}  // namespace
}  // namespace garvish
