/*
 * Maps the rows of a tree view onto records that each hold a weak reference to an input element,
 * filled from InputTreeState as the view asks. An index carries a pointer to its record, so text,
 * font and flags are found by going from index to record to element and then asking the state.
 * Device records are made by the insert and reload calls, those below them by childrenOf() on
 * first use. A record's row must match its place among its siblings, because parent() and
 * indexOf() build indexes from it.
 */
#include "ui/device_tree_model.h"

#include <QFont>

namespace garvish {

DeviceTreeModel::DeviceTreeModel(InputTreeState& state, QObject* parent)
    : QAbstractItemModel(parent), state_(state) {}

DeviceTreeModel::Node* DeviceTreeModel::nodeAt(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) return nullptr;
    return static_cast<Node*>(index.internalPointer());
}

DeviceTreeModel::Element DeviceTreeModel::elementAt(const QModelIndex& index) const {
    Node* node = nodeAt(index);
    return node ? node->element.lock() : nullptr;
}

const std::vector<std::unique_ptr<DeviceTreeModel::Node>>& DeviceTreeModel::childrenOf(
    Node* node) const {
    if (!node) return devices_;
    if (!node->filled) {
        // Set before asking, so an element that has no children, or is already gone, is not asked
        // about again and keeps an empty list.
        node->filled = true;
        if (const Element item = node->element.lock()) {
            const std::int64_t count = state_.numberOfChildrenOfItem(item);
            for (std::int64_t i = 0; i < count; ++i) {
                const Element child = state_.childOfItem(i, item);
                // Stopping at the first gap keeps each record's row equal to its position: if
                // child 2 is missing, records 0 and 1 stay and child 3 is not looked for.
                if (!child) break;
                auto record = std::make_unique<Node>();
                record->element = child;
                record->parent = node;
                record->row = static_cast<int>(i);
                node->children.push_back(std::move(record));
            }
        }
    }
    return node->children;
}

QModelIndex DeviceTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column != 0 || parent.column() > 0) return {};
    const auto& children = childrenOf(nodeAt(parent));
    if (static_cast<std::size_t>(row) >= children.size()) return {};
    // The record is held by unique_ptr, so its address stays the same when the vector around it
    // grows or shifts.
    return createIndex(row, 0, children[static_cast<std::size_t>(row)].get());
}

QModelIndex DeviceTreeModel::parent(const QModelIndex& child) const {
    Node* node = nodeAt(child);
    if (!node || !node->parent) return {};
    return createIndex(node->parent->row, 0, node->parent);
}

// Climbs to the device by recursion, then finds each level among the records on the way back. For
// an element directly under a device, the device is looked for in devices_ and the element in that
// device's children, which are filled now if no view has asked for them. If an ancestor has no
// row, the element has none either.
QModelIndex DeviceTreeModel::indexOf(const Element& element) const {
    if (!element) return {};
    const Element parent = element->parent();
    Node* parentNode = nullptr;
    if (parent) {
        const QModelIndex parentIndex = indexOf(parent);
        if (!parentIndex.isValid()) return {};
        parentNode = nodeAt(parentIndex);
    }
    const auto& siblings = childrenOf(parentNode);
    for (const auto& node : siblings)
        if (node->element.lock() == element) return createIndex(node->row, 0, node.get());
    return {};
}

int DeviceTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    // A valid index without a record belongs to another model; without this check
    // childrenOf(nullptr) would answer with the number of devices.
    if (parent.isValid() && !nodeAt(parent)) return 0;
    return static_cast<int>(childrenOf(nodeAt(parent)).size());
}

int DeviceTreeModel::columnCount(const QModelIndex& parent) const {
    return parent.column() > 0 ? 0 : 1;
}

// Counting fills the record's children, so a view that only wants to know whether to draw a branch
// already makes the model ask for the next level.
bool DeviceTreeModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant DeviceTreeModel::data(const QModelIndex& index, int role) const {
    const Element item = elementAt(index);
    if (!item) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return QString::fromStdString(state_.objectValueForItem(item));
        case Qt::FontRole:
            if (state_.isGroupItem(item)) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return {};
        default:
            return {};
    }
}

Qt::ItemFlags DeviceTreeModel::flags(const QModelIndex& index) const {
    const Element item = elementAt(index);
    if (!item) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    // Devices are group rows: the user cannot select them.
    if (state_.shouldSelectItem(item)) flags |= Qt::ItemIsSelectable;
    if (!item->children()) flags |= Qt::ItemNeverHasChildren;
    return flags;
}

// Needed after each change to devices_: when row 1 of three is removed, the last record still says
// 2 until it is set to 1 here. Records below a device keep their rows, as their lists do not
// change once filled.
void DeviceTreeModel::renumberDevices() {
    for (std::size_t i = 0; i < devices_.size(); ++i) devices_[i]->row = static_cast<int>(i);
}

// The state must already list the new device, since it is asked for the one at `row`. If it has
// none there, or the row would leave a gap (row 4 with three records), the whole list is read
// again; row 3 would be a plain append.
void DeviceTreeModel::insertDeviceRow(std::uint64_t row) {
    const Element device = state_.childOfItem(static_cast<std::int64_t>(row), nullptr);
    if (!device || row > devices_.size()) {
        reload();
        return;
    }
    const int at = static_cast<int>(row);
    beginInsertRows({}, at, at);
    auto record = std::make_unique<Node>();
    record->element = device;
    devices_.insert(devices_.begin() + at, std::move(record));
    // Done before endInsertRows(), whose signal lets the views ask for rows and parents straight
    // away.
    renumberDevices();
    endInsertRows();
}

void DeviceTreeModel::removeDeviceRow(std::uint64_t row) {
    if (row >= devices_.size()) return;
    const int at = static_cast<int>(row);
    beginRemoveRows({}, at, at);
    // The records die after the views have let go of their indexes.
    const std::unique_ptr<Node> gone = std::move(devices_[row]);
    devices_.erase(devices_.begin() + at);
    renumberDevices();
    endRemoveRows();
}

void DeviceTreeModel::reload() {
    beginResetModel();
    // Kept until the function returns, after endResetModel(), so the indexes the views hold point
    // at live records until they have dropped them.
    const std::vector<std::unique_ptr<Node>> gone = std::move(devices_);
    devices_.clear();
    const std::int64_t count = state_.numberOfChildrenOfItem(nullptr);
    for (std::int64_t i = 0; i < count; ++i) {
        const Element device = state_.childOfItem(i, nullptr);
        // Unlike in childrenOf(), a missing device is skipped and does not end the list, so the
        // rows come from renumberDevices() and not from `i`.
        if (!device) continue;
        auto record = std::make_unique<Node>();
        record->element = device;
        devices_.push_back(std::move(record));
    }
    renumberDevices();
    endResetModel();
}

}  // namespace garvish
