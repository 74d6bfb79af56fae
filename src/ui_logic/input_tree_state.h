#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/user_defaults.h"
#include "input/gx_input_path_element.h"

namespace garvish {

class InputTreeState;

// The settings keys of the input tree.
inline constexpr const char* kExpandedRowsDefaultsKey = "expanded rows";
inline constexpr const char* kSelectedInputDefaultsKey = "selected input";

// The main controller, as the input tree asks it for devices and tells it of selections.
class GXDeviceViewControllerDelegate {
public:
    using Element = std::shared_ptr<GXInputPathElement>;
    virtual ~GXDeviceViewControllerDelegate() = default;
    virtual std::int64_t numberOfDevicesInDeviceList(InputTreeState& tree) = 0;
    // None for an index outside the list.
    virtual Element deviceViewControllerDeviceForIndex(InputTreeState& tree,
                                                       std::uint64_t index) = 0;
    virtual Element deviceViewControllerElementForUID(InputTreeState& tree,
                                                      std::string_view uid) = 0;
    virtual void deviceViewControllerDidSelectDevice(InputTreeState& tree,
                                                     const Element& device) = 0;
    virtual void deviceViewControllerDidSelectBranch(InputTreeState& tree,
                                                     const Element& branch) = 0;
    virtual void deviceViewControllerDidSelectHandler(InputTreeState& tree,
                                                      const Element& input) = 0;
    virtual void deviceViewControllerDidSelectNothing(InputTreeState& tree) = 0;
};

// The tree widget, as the logic drives it.
class InputTreeView {
public:
    using Element = std::shared_ptr<GXInputPathElement>;
    virtual ~InputTreeView() = default;
    virtual void expandItem(const Element& element) = 0;
    // The selected element, or none.
    virtual Element selectedItem() const = 0;
    // Selects exactly that element's row and scrolls to it; answers false, changing
    // nothing, when the element has no row. The widget then reports the selection change.
    virtual bool selectAndScrollTo(const Element& element) = 0;
    // Selects exactly that element's row, or clears the selection when it has none.
    virtual void selectItem(const Element& element) = 0;
    virtual void insertDeviceRow(std::uint64_t index) = 0;
    virtual void removeDeviceRow(std::uint64_t index) = 0;
    virtual void reloadData() = 0;
};

// The input tree without widgets: the tree model's answers (asked of the delegate, owning
// no device), which branches are open and which input is selected across launches, the two
// notices, and following the input a controller touches. Indexes outside the lists answer
// nothing instead of reading outside them.
class InputTreeState {
public:
    using Element = std::shared_ptr<GXInputPathElement>;
    static constexpr const char* kRootText = "root";

    InputTreeState(std::shared_ptr<UserDefaults> defaults, std::shared_ptr<InputTreeView> view);

    void setDelegate(std::weak_ptr<GXDeviceViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // The model's answers; a null item is the invisible root.
    std::int64_t numberOfChildrenOfItem(const Element& item);
    Element childOfItem(std::int64_t index, const Element& item);
    bool isItemExpandable(const Element& item) const;
    std::string objectValueForItem(const Element& item) const;
    bool isGroupItem(const Element& item) const;
    bool shouldSelectItem(const Element& item) const { return !isGroupItem(item); }

    // The widget's reports.
    void selectionDidChange();
    void itemDidExpand(const Element& item);
    void itemDidCollapse(const Element& item);

    // The main controller's calls.
    void addedDeviceAtIndex(const Element& device, std::uint64_t index);
    void removedDeviceAtIndex(std::uint64_t index);
    void hidStarted();
    void hidStopped();
    void expandAndSelectItem(const Element& element);
    Element selectedHandler() const;

    void expandRecursive(const Element& element);
    void expandRecursiveByUID(std::string_view uid);
    void reexpandAll();

    const std::vector<std::string>& expanded() const { return expanded_; }
    bool noDevicesNoticeVisible() const { return noDevicesNoticeVisible_; }
    bool hidStoppedNoticeVisible() const { return hidStoppedNoticeVisible_; }

private:
    void saveExpanded();
    std::int64_t deviceCount();

    std::shared_ptr<UserDefaults> defaults_;
    std::shared_ptr<InputTreeView> view_;
    std::weak_ptr<GXDeviceViewControllerDelegate> delegate_;
    std::vector<std::string> expanded_;
    // Before input watching starts, the tree says that it has not.
    bool noDevicesNoticeVisible_ = false;
    bool hidStoppedNoticeVisible_ = true;
};

}  // namespace garvish
