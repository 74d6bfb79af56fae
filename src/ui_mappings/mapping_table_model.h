#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "engine/gx_mapping_list.h"

class QMimeData;

namespace garvish {

// The MIME type of a row dragged within the mapping list: the row as a decimal string.
inline constexpr const char* kMappingRowMimeType = "Garvish.MappingRow";

// One row per mapping of the list, one editable column (the name). The rows follow the
// list's typed changes (inserted, removed, moved, renamed) one by one, so that the view
// keeps its selection and editor through a drag or an import. It owns no mapping: edits,
// moves, drops and files for drags out are handed to the callbacks.
class GXMappingTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(int row, const QString& name)> rename;
        // `to` counts in the list without the moved mapping.
        std::function<void(int from, int to)> move;
        std::function<void(const std::vector<std::filesystem::path>& files, int row)> import;
        // The mapping of `row` written as a file for a drag out; none when it cannot be.
        std::function<std::optional<std::filesystem::path>(int row)> writeDragFile;
    };

    explicit GXMappingTableModel(GXMappingList& list, QObject* parent = nullptr);
    ~GXMappingTableModel() override;

    void setActions(Actions actions) { actions_ = std::move(actions); }
    // True while the list is in the middle of a change (between its will and did).
    bool isChanging() const { return changing_; }
    // Rows of the whole list again.
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // The row a drop goes above: rows are dropped between rows, never onto one, and never
    // above the first mapping.
    int dropRow(int row, const QModelIndex& parent) const;
    // The mapping files a drop offers, or none when it offers anything else.
    static std::vector<std::filesystem::path> droppedMappingFiles(const QMimeData* data);

signals:
    // The mapping in effect changed; its row, or -1 when it is not listed.
    void currentMappingChanged(int row);

private:
    class ListListener;
    void willChange(const GXMappingListChange& change);
    void didChange(const GXMappingListChange& change);
    // The row dragged within this list, when `data` is our own drag.
    std::optional<int> ownDraggedRow(const QMimeData* data) const;

    GXMappingList& list_;
    std::shared_ptr<ListListener> listener_;
    Actions actions_;
    bool changing_ = false;
    bool moving_ = false;
    // The data of the drag this model started, to tell its rows from another process's.
    mutable QPointer<QMimeData> ownDrag_;
};

}  // namespace garvish
