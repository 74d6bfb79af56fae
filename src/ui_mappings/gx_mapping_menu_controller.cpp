/*
 * Mirrors the mapping list in a stretch of a QMenu and passes the user's picks on to a delegate.
 * Notifications drive it: a changed list rebuilds the stretch, a changed mapping just moves the
 * check mark, and the simulation events retitle one other item. The menu, the toggle and the
 * delegate are held weakly and tested before use, as they may go first. A pick does not move the
 * mark itself; that waits for the list to announce the new mapping.
 */
#include "ui_mappings/gx_mapping_menu_controller.h"

#include <QMenu>

#include "engine/gx_input_controller.h"

namespace garvish {

GXMappingMenuController::GXMappingMenuController(QMenu* menu, NotificationCenter& center,
                                                 QObject* parent)
    : QObject(parent), menu_(menu) {
    observations_.push_back(center.observe<GXMappingListChangedInfo>(
        kMappingListChangedNotification, nullptr, [this](const GXMappingListChangedInfo& info) {
            mappingsListDidChange(info.mappingList, info.mapping);
        }));
    observations_.push_back(center.observe<GXMappingChangedInfo>(
        kMappingChangedNotification, nullptr,
        [this](const GXMappingChangedInfo& info) { mappingDidChange(info.mapping); }));
    observations_.push_back(
        center.addObserver(kEventSimulationStartedNotification, nullptr,
                           [this](const Notification&) { eventSimulationStarted(); }));
    observations_.push_back(
        center.addObserver(kEventSimulationStoppedNotification, nullptr,
                           [this](const Notification&) { eventSimulationStopped(); }));
}

GXMappingMenuController::~GXMappingMenuController() = default;

void GXMappingMenuController::mappingsListDidChange(
    const std::vector<std::shared_ptr<GXMapping>>& list, const std::shared_ptr<GXMapping>& active) {
    // Kept even without a menu, because mappingWasChosen later puts the check mark back from it.
    active_ = active;
    if (!menu_) return;
    // Removal: the section's items up to the first item that is neither kind.
    for (;;) {
        // Fetched anew in each round: removing an item moves the next one to the same index, so
        // the index stays put while the section shrinks.
        const QList<QAction*> actions = menu_->actions();
        if (firstMappingIndex_ < 0 || firstMappingIndex_ >= actions.size()) break;
        QAction* item = actions.at(firstMappingIndex_);
        if (!qobject_cast<GXMappingMenuItem*>(item) && !qobject_cast<GXMappingOverflowItem*>(item))
            break;
        menu_->removeAction(item);
        delete item;
    }

    const QList<QAction*> after = menu_->actions();
    // The first item after the section. When there is none, insertAction takes the null pointer
    // and appends to the menu.
    QAction* before = firstMappingIndex_ >= 0 && firstMappingIndex_ < after.size()
                          ? after.at(firstMappingIndex_)
                          : nullptr;
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i) {
        auto* item = new GXMappingMenuItem(list[i], menu_);
        // A single & in an action's text marks a shortcut letter, so it is doubled: "Cut & Paste"
        // becomes "Cut && Paste" and shows as typed.
        item->setText(QString::fromStdString(list[i]->name())
                          .replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->setCheckable(true);
        item->setChecked(list[i] == active);
        // i = 0 gives Ctrl+1 and i = 8 gives Ctrl+9; later items get no shortcut.
        if (hasKeyEquivalents_ && i < 9)
            item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + int(i))));
        connect(item, &QAction::triggered, this, [this, item] { mappingWasChosen(item); });
        menu_->insertAction(before, item);
        // Tested after the 15th item (i = 14). Sixteen mappings are listed whole; with 17 the list
        // stops here and the overflow item stands for 17 - 15 = 2, so it stands for at least two
        // mappings.
        if (i == kMaxListed - 2 && count > std::size_t(kMaxListed)) {
            auto* overflow = new GXMappingOverflowItem(menu_);
            overflow->setText(tr("mapping overflow %1").arg(qulonglong(count - (kMaxListed - 1))));
            connect(overflow, &QAction::triggered, this,
                    &GXMappingMenuController::mappingListWasChosen);
            menu_->insertAction(before, overflow);
            break;
        }
    }
}

// Compares pointers, so a null `active` clears the marks. setChecked does not emit triggered, so
// moving the mark is not taken for a pick.
void GXMappingMenuController::mappingDidChange(const std::shared_ptr<GXMapping>& active) {
    active_ = active;
    if (!menu_) return;
    for (QAction* action : menu_->actions())
        if (auto* item = qobject_cast<GXMappingMenuItem*>(action))
            item->setChecked(item->mapping() == active);
}

void GXMappingMenuController::eventSimulationStarted() {
    // The title names what choosing the item would do, hence "Disable" while simulation runs.
    if (eventSimulationToggle_) eventSimulationToggle_->setText(tr("Disable"));
}

void GXMappingMenuController::eventSimulationStopped() {
    if (eventSimulationToggle_) eventSimulationToggle_->setText(tr("Enable"));
}

void GXMappingMenuController::mappingWasChosen(GXMappingMenuItem* item) {
    // A checkable item flips itself when chosen; the mark stays with the mapping in effect
    // until the list says otherwise.
    mappingDidChange(active_.lock());
    // Where the active mapping no longer exists, the call above got null and left no item checked.
    if (auto delegate = delegate_.lock()) delegate->mappingWasChosen(item->mapping());
}

void GXMappingMenuController::mappingListWasChosen() {
    if (auto delegate = delegate_.lock()) delegate->mappingListShouldOpen();
}

}  // namespace garvish
