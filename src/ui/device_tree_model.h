#pragma once

#include <QAbstractItemModel>
#include <memory>
#include <vector>

#include "ui_logic/input_tree_state.h"

namespace garvish {

// The input tree as a Qt model. It owns no device: it asks the tree's state (and through it
// the main controller) for devices and children, and keeps for each row it has shown only a
// record with a weak reference to the element. So an index the views still hold after the
// engine dropped a device reads nothing rather than freed memory, and the top rows change
// only through insertDeviceRow(), removeDeviceRow() and reload(), while the rows the views
// knew are still there. Indexes outside the rows answer nothing.
class DeviceTreeModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    using Element = std::shared_ptr<GXInputPathElement>;

    explicit DeviceTreeModel(InputTreeState& state, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The element of an index, or none.
    Element elementAt(const QModelIndex& index) const;
    // The index of an element that has a row, or an invalid index.
    QModelIndex indexOf(const Element& element) const;

    // The main controller added the device now at `row` of its list, or removed the one that
    // was there; reload() asks it for the whole list again.
    void insertDeviceRow(std::uint64_t row);
    void removeDeviceRow(std::uint64_t row);
    void reload();

private:
    struct Node {
        std::weak_ptr<GXInputPathElement> element;
        Node* parent = nullptr;
        int row = 0;
        bool filled = false;  // children are asked for the first time they are needed
        std::vector<std::unique_ptr<Node>> children;
    };
    Node* nodeAt(const QModelIndex& index) const;
    const std::vector<std::unique_ptr<Node>>& childrenOf(Node* node) const;
    void renumberDevices();

    InputTreeState& state_;
    std::vector<std::unique_ptr<Node>> devices_;
};

}  // namespace garvish
