#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

#include "engine/gx_mapping_list.h"
#include "foundation/notification_center.h"

namespace garvish {

// What a mapping menu tells the main window.
class GXMappingMenuDelegate {
public:
    virtual ~GXMappingMenuDelegate() = default;
    virtual void mappingWasChosen(const std::shared_ptr<GXMapping>& mapping) = 0;
    // The overflow item: bring the window forward and open the mapping list.
    virtual void mappingListShouldOpen() = 0;
};

// A menu item that stands for one mapping.
class GXMappingMenuItem final : public QAction {
    Q_OBJECT
public:
    GXMappingMenuItem(std::shared_ptr<GXMapping> mapping, QObject* parent)
        : QAction(parent), mapping_(std::move(mapping)) {}
    const std::shared_ptr<GXMapping>& mapping() const { return mapping_; }

private:
    std::shared_ptr<GXMapping> mapping_;
};

// The item that stands for the mappings a long list leaves out.
class GXMappingOverflowItem final : public QAction {
    Q_OBJECT
public:
    using QAction::QAction;
};

// Keeps the mapping section of one menu (the tray item's, the window's "Mappings") in step
// with the mapping list: one item per mapping from `firstMappingIndex` on, the mapping in
// effect checked, the first nine under Ctrl+1 to Ctrl+9 where wanted, and for a long list
// the first 15 and an item that opens the whole list. Items before the section and after it
// (separators, commands) are left alone. Also titles the event-simulation item.
class GXMappingMenuController final : public QObject {
    Q_OBJECT
public:
    // Lists at most this many mappings whole; longer lists show 15 and the overflow item.
    static constexpr int kMaxListed = 16;

    GXMappingMenuController(QMenu* menu,
                            NotificationCenter& center = NotificationCenter::defaultCenter(),
                            QObject* parent = nullptr);
    ~GXMappingMenuController() override;

    void setDelegate(std::weak_ptr<GXMappingMenuDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    void setHasKeyEquivalents(bool on) { hasKeyEquivalents_ = on; }
    bool hasKeyEquivalents() const { return hasKeyEquivalents_; }
    void setFirstMappingIndex(int index) { firstMappingIndex_ = index; }
    int firstMappingIndex() const { return firstMappingIndex_; }
    void setEventSimulationToggle(QAction* toggle) { eventSimulationToggle_ = toggle; }
    QMenu* menu() const { return menu_; }

    // Rebuilds the section for `list` with `active` checked.
    void mappingsListDidChange(const std::vector<std::shared_ptr<GXMapping>>& list,
                               const std::shared_ptr<GXMapping>& active);
    // Moves the check mark to `active` (the very object, not one that looks like it).
    void mappingDidChange(const std::shared_ptr<GXMapping>& active);
    void eventSimulationStarted();
    void eventSimulationStopped();

private:
    void mappingWasChosen(GXMappingMenuItem* item);
    void mappingListWasChosen();

    QPointer<QMenu> menu_;
    std::weak_ptr<GXMappingMenuDelegate> delegate_;
    bool hasKeyEquivalents_ = false;
    int firstMappingIndex_ = 0;
    QPointer<QAction> eventSimulationToggle_;
    std::weak_ptr<GXMapping> active_;
    std::vector<Observation> observations_;
};

}  // namespace garvish
