/*
 * Answers a tree widget's questions about devices and inputs, and keeps its open rows, selection
 * and notices. Devices come from a weakly held delegate, which is locked for each use; without it
 * the tree has no devices. The widget's reports store UIDs in the user defaults, and reexpandAll
 * later turns those UIDs back into elements through the delegate and drives the view with them.
 */
#include "ui_logic/input_tree_state.h"

#include <algorithm>

namespace garvish {

InputTreeState::InputTreeState(std::shared_ptr<UserDefaults> defaults,
                               std::shared_ptr<InputTreeView> view)
    : defaults_(std::move(defaults)), view_(std::move(view)) {
    // A value that is not a list is ignored (and replaced by the next write); so is any
    // entry of the list that is not a UID.
    const auto stored = defaults_->objectForKey(kExpandedRowsDefaultsKey);
    if (stored && stored->is_array()) {
        for (const auto& uid : *stored)
            if (uid.is_string()) expanded_.push_back(uid.get<std::string>());
    }
}

std::int64_t InputTreeState::deviceCount() {
    auto delegate = delegate_.lock();
    // A negative count from the delegate is taken as 0.
    return delegate ? std::max<std::int64_t>(0, delegate->numberOfDevicesInDeviceList(*this)) : 0;
}

std::int64_t InputTreeState::numberOfChildrenOfItem(const Element& item) {
    if (!item) return deviceCount();
    return item->children() ? static_cast<std::int64_t>(item->children()->size()) : 0;
}

InputTreeState::Element InputTreeState::childOfItem(std::int64_t index, const Element& item) {
    if (index < 0) return nullptr;
    if (!item) {
        auto delegate = delegate_.lock();
        // With 3 devices, index 3 is refused here and the delegate is not asked for it.
        if (!delegate || index >= deviceCount()) return nullptr;
        return delegate->deviceViewControllerDeviceForIndex(*this,
                                                            static_cast<std::uint64_t>(index));
    }
    const auto& children = item->children();
    // Negative indexes were refused above, so the cast cannot wrap.
    if (!children || static_cast<std::size_t>(index) >= children->size()) return nullptr;
    return (*children)[static_cast<std::size_t>(index)];
}

bool InputTreeState::isItemExpandable(const Element& item) const {
    if (!item) return true;
    return item->children() && !item->children()->empty();
}

std::string InputTreeState::objectValueForItem(const Element& item) const {
    return item ? item->name() : kRootText;
}

// An element without a parent is a group row, which shouldSelectItem refuses.
bool InputTreeState::isGroupItem(const Element& item) const { return item && !item->parent(); }

void InputTreeState::selectionDidChange() {
    auto delegate = delegate_.lock();
    const Element item = view_->selectedItem();
    if (!item) {
        // The stored UID is kept when the selection empties, so reexpandAll can select that input
        // again.
        if (delegate) delegate->deviceViewControllerDidSelectNothing(*this);
        return;
    }
    (void)defaults_->setObjectForKey(kSelectedInputDefaultsKey, item->uid());
    if (!delegate) return;
    // The missing list marks an input, not an empty one: an element with an empty list is reported
    // as a branch or device, though isItemExpandable denies it.
    if (!item->children()) {
        delegate->deviceViewControllerDidSelectHandler(*this, item);
    } else if (item->parent()) {
        delegate->deviceViewControllerDidSelectBranch(*this, item);
    } else {
        delegate->deviceViewControllerDidSelectDevice(*this, item);
    }
}

void InputTreeState::itemDidExpand(const Element& item) {
    if (!item) return;
    const std::string uid = item->uid();
    // A UID already listed needs no second entry and no write, as when reexpandAll opens rows that
    // were remembered.
    if (std::find(expanded_.begin(), expanded_.end(), uid) != expanded_.end()) return;
    expanded_.push_back(uid);
    saveExpanded();
}

void InputTreeState::itemDidCollapse(const Element& item) {
    if (!item) return;
    // Removes every equal entry, since a stored list is loaded without a check for duplicates.
    std::erase(expanded_, item->uid());
    saveExpanded();
}

void InputTreeState::addedDeviceAtIndex(const Element&, std::uint64_t index) {
    // The row goes in first, so that reexpandAll can open branches below it.
    view_->insertDeviceRow(index);
    reexpandAll();
    noDevicesNoticeVisible_ = false;
}

void InputTreeState::removedDeviceAtIndex(std::uint64_t index) {
    // The delegate's count is taken as what is left, so its list must already be without the
    // device.
    const std::int64_t remaining = deviceCount();
    view_->removeDeviceRow(index);
    // The two notices are never shown together.
    noDevicesNoticeVisible_ = remaining == 0 && !hidStoppedNoticeVisible_;
}

void InputTreeState::hidStarted() {
    noDevicesNoticeVisible_ = deviceCount() == 0;
    hidStoppedNoticeVisible_ = false;
}

void InputTreeState::hidStopped() {
    noDevicesNoticeVisible_ = false;
    hidStoppedNoticeVisible_ = true;
    view_->reloadData();
}

void InputTreeState::expandAndSelectItem(const Element& element) {
    if (!element) return;
    // The ancestors are opened first, as selecting does nothing for an element that has no row.
    expandRecursive(element);
    view_->selectAndScrollTo(element);
}

InputTreeState::Element InputTreeState::selectedHandler() const {
    const Element item = view_->selectedItem();
    return item && !item->children() ? item : nullptr;
}

void InputTreeState::expandRecursive(const Element& element) {
    if (!element) return;
    // Climbs to the top before expanding anything, so a device opens first, then its branch, then
    // the element itself. The null parent ends the recursion.
    expandRecursive(element->parent());
    view_->expandItem(element);
}

void InputTreeState::expandRecursiveByUID(std::string_view uid) {
    auto delegate = delegate_.lock();
    if (!delegate) return;
    expandRecursive(delegate->deviceViewControllerElementForUID(*this, uid));
}

void InputTreeState::reexpandAll() {
    // A copy: expanding reports back through itemDidExpand.
    const std::vector<std::string> uids = expanded_;
    // A UID that the delegate answers with null opens nothing but stays in the list for a later
    // device.
    for (const auto& uid : uids) expandRecursiveByUID(uid);
    // A current selection wins over the remembered one.
    if (view_->selectedItem()) return;
    auto delegate = delegate_.lock();
    if (!delegate) return;
    const std::string remembered = defaults_->stringForKey(kSelectedInputDefaultsKey);
    // Null clears the selection, both when nothing is remembered and when the delegate finds no
    // element.
    view_->selectItem(remembered.empty()
                          ? nullptr
                          : delegate->deviceViewControllerElementForUID(*this, remembered));
}

void InputTreeState::saveExpanded() {
    (void)defaults_->setObjectForKey(kExpandedRowsDefaultsKey, nlohmann::json(expanded_));
}

}  // namespace garvish
