/*
 * Shows a mapping list to Qt views as a one-column table. Rows are not copied but read from the
 * list on demand, so a listener brackets its changes: willChange announces one to Qt while the old
 * rows are still there, and didChange closes it once the new ones are. What a view shows after an
 * edit or a move therefore comes back through these notifications. A drag's data is remembered in
 * ownDrag_, and comparing that pointer later decides whether a drop reorders the list or imports
 * files.
 */
#include "ui_mappings/mapping_table_model.h"

#include <QFont>
#include <QMimeData>
#include <QUrl>
#include <set>

#include "ui_logic/file_names.h"

namespace garvish {

namespace {
const QString kUriList = QStringLiteral("text/uri-list");

// A drag's data whose mapping file is written only when a drop target asks for the files
// (a file manager, at the drop): a drag that stays inside the list leaves no file behind.
class MappingDragData final : public QMimeData {
public:
    using Write = std::function<std::optional<std::filesystem::path>()>;
    explicit MappingDragData(Write write) : write_(std::move(write)) {}

    QStringList formats() const override {
        // The base class lists only what was set with setData. The file type is announced on top
        // of that although nothing is stored for it yet, since storing a URL would mean writing
        // the file first.
        QStringList types = QMimeData::formats();
        if (write_ && !types.contains(kUriList)) types << kUriList;
        return types;
    }
    bool hasFormat(const QString& type) const override { return formats().contains(type); }

protected:
    // The first request for the URI list runs the writer, and later ones get the stored URL.
    // asked_ is set before the call, so a failed write is not tried again during the drag and
    // yields an empty variant each time.
    QVariant retrieveData(const QString& type, QMetaType preferred) const override {
        if (type != kUriList) return QMimeData::retrieveData(type, preferred);
        if (!asked_ && write_) {
            asked_ = true;
            if (auto file = write_())
                file_ = QUrl::fromLocalFile(QString::fromStdString(file->string()));
        }
        if (file_.isEmpty()) return {};
        return QVariantList{QVariant(file_)};
    }

private:
    Write write_;
    mutable bool asked_ = false;
    mutable QUrl file_;
};
}  // namespace

class GXMappingTableModel::ListListener final : public GXMappingListListener {
public:
    explicit ListListener(GXMappingTableModel* model) : model_(model) {}
    void mappingListWillChange(const GXMappingListChange& change) override {
        model_->willChange(change);
    }
    void mappingListDidChange(const GXMappingListChange& change) override {
        model_->didChange(change);
    }

private:
    GXMappingTableModel* model_;
};

// Only a reference to the list is kept and the rows are read through it, so the list must outlive
// the model.
GXMappingTableModel::GXMappingTableModel(GXMappingList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list), listener_(std::make_shared<ListListener>(this)) {
    list_.addListener(listener_);
}

// The list holds the listener weakly: it is gone with the model.
GXMappingTableModel::~GXMappingTableModel() = default;

void GXMappingTableModel::reload() {
    beginResetModel();
    endResetModel();
}

void GXMappingTableModel::willChange(const GXMappingListChange& change) {
    changing_ = true;
    using Kind = GXMappingListChange::Kind;
    const int count = rowCount();
    // count is still the old number of rows. An insertion at the end has index == count, so that
    // value passes here, and Remove and Move test index < count themselves.
    const int index = change.index >= 0 && change.index <= count ? int(change.index) : -1;
    switch (change.kind) {
        case Kind::Insert:
            if (index >= 0) beginInsertRows({}, index, index);
            break;
        case Kind::Remove:
            if (index >= 0 && index < count) beginRemoveRows({}, index, index);
            break;
        case Kind::Move: {
            // The list counts the target without the moved row; Qt counts it with it.
            const auto to = change.destination;
            // With rows A B C D, taking B (1) to the end is destination 3 for the list and 4 for
            // Qt; taking D (3) to 1 is 1 for both.
            const int destination = int(to > change.index ? to + 1 : to);
            // beginMoveRows returns false for a move that Qt rejects, and endMoveRows must not
            // follow then; moving_ carries the answer to didChange.
            moving_ = index >= 0 && index < count && change.destination != change.index &&
                      beginMoveRows({}, index, index, {}, destination);
            break;
        }
        case Kind::Reset:
            beginResetModel();
            break;
        case Kind::Rename:
        case Kind::Merge:
        case Kind::Current:
        case Kind::Binding:
            break;
    }
}

void GXMappingTableModel::didChange(const GXMappingListChange& change) {
    using Kind = GXMappingListChange::Kind;
    const int count = rowCount();
    switch (change.kind) {
        case Kind::Insert:
            endInsertRows();
            break;
        case Kind::Remove:
            endRemoveRows();
            break;
        case Kind::Move:
            if (moving_) endMoveRows();
            moving_ = false;
            break;
        case Kind::Reset:
            endResetModel();
            break;
        case Kind::Rename:
        case Kind::Merge:
            if (change.index >= 0 && change.index < count) {
                emit dataChanged(index(int(change.index), 0), index(int(change.index), 0));
                // The mapping in effect under another name: the trigger shows the new one.
                if (change.mapping == list_.currentMapping()) {
                    // Cleared before the signal, so that a slot asking isChanging() finds the
                    // change finished.
                    changing_ = false;
                    emit currentMappingChanged(int(change.index));
                }
            }
            break;
        case Kind::Current: {
            // Only the look changes: an open name editor keeps what is typed in it.
            const QList<int> roles = {Qt::FontRole, Qt::AccessibleDescriptionRole};
            const auto previous = list_.indexOfMapping(change.previous.get());
            if (previous >= 0 && previous < count)
                emit dataChanged(index(int(previous), 0), index(int(previous), 0), roles);
            const bool listed = change.index >= 0 && change.index < count;
            if (listed)
                emit dataChanged(index(int(change.index), 0), index(int(change.index), 0), roles);
            changing_ = false;
            emit currentMappingChanged(listed ? int(change.index) : -1);
            return;
        }
        case Kind::Binding:
            // The rows show names: a binding changes none.
            break;
    }
    changing_ = false;
}

int GXMappingTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(list_.mappings().size());
}

int GXMappingTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant GXMappingTableModel::data(const QModelIndex& index, int role) const {
    // checkIndex also turns away rows beyond the present rowCount(), which keeps the lookup below
    // in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const auto& mapping = list_.mappings()[std::size_t(index.row())];
    const bool current = mapping == list_.currentMapping();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case Qt::AccessibleTextRole:
            return QString::fromStdString(mapping->name());
        case Qt::AccessibleDescriptionRole:
            return current ? tr("Mapping in effect") : tr("Mapping");
        case Qt::FontRole: {
            QFont font;
            font.setBold(current);
            return font;
        }
        default:
            return {};
    }
}

QVariant GXMappingTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole) return tr("Name");
    return {};
}

// Nothing is changed or signalled here: the new name shows once the list reports a Rename and
// didChange emits dataChanged.
bool GXMappingTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return false;
    // Any text is handed on as it stands, also an empty one or another mapping's name.
    if (actions_.rename) actions_.rename(index.row(), value.toString());
    return true;
}

Qt::ItemFlags GXMappingTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
}

QStringList GXMappingTableModel::mimeTypes() const {
    return {QString::fromLatin1(kMappingRowMimeType), QStringLiteral("text/uri-list")};
}

QMimeData* GXMappingTableModel::mimeData(const QModelIndexList& indexes) const {
    std::set<int> rows;
    for (const QModelIndex& index : indexes)
        if (index.isValid()) rows.insert(index.row());
    // One mapping at a time.
    if (rows.size() != 1) return nullptr;
    const int row = *rows.begin();
    // Without a writer the first row would have nothing to offer, and returning null makes the
    // view start no drag.
    if (row == 0 && !actions_.writeDragFile) return nullptr;
    MappingDragData::Write write;
    // The callback is copied and the row fixed now, so the drag's data can write its file without
    // going back to the model.
    if (actions_.writeDragFile) write = [w = actions_.writeDragFile, row] { return w(row); };
    auto data = std::make_unique<MappingDragData>(std::move(write));
    // The first mapping leaves the list only as a file: it never moves.
    if (row != 0) data->setData(QString::fromLatin1(kMappingRowMimeType), QByteArray::number(row));
    // The caller owns the object from here on. The QPointer turns null when it is deleted, so a
    // finished drag cannot be confused with a later one at the same address.
    ownDrag_ = data.get();
    return data.release();
}

Qt::DropActions GXMappingTableModel::supportedDragActions() const {
    return Qt::MoveAction | Qt::CopyAction;
}

Qt::DropActions GXMappingTableModel::supportedDropActions() const {
    return Qt::MoveAction | Qt::CopyAction;
}

std::optional<int> GXMappingTableModel::ownDraggedRow(const QMimeData* data) const {
    const QString type = QString::fromLatin1(kMappingRowMimeType);
    if (!data || data != ownDrag_.data() || !data->hasFormat(type)) return std::nullopt;
    bool ok = false;
    const int row = data->data(type).toInt(&ok);
    // The list may have changed since the drag began, so the row is checked against its present
    // size. Row 0 is refused because the first mapping keeps its place.
    if (!ok || row < 1 || row >= rowCount()) return std::nullopt;
    return row;
}

// One URL that is not a local mapping file rejects the whole drop. Calling urls() on this model's
// own drag would write its file, so canDropMimeData and dropMimeData rule that drag out first.
std::vector<std::filesystem::path> GXMappingTableModel::droppedMappingFiles(const QMimeData* data) {
    std::vector<std::filesystem::path> files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) return {};
        const std::filesystem::path file = url.toLocalFile().toStdString();
        if (!hasMappingFileExtension(file)) return {};
        files.push_back(file);
    }
    return files;
}

int GXMappingTableModel::dropRow(int row, const QModelIndex& parent) const {
    // Over a row, the drop goes above that row. Qt passes -1 for a drop past the rows, which
    // becomes the end: with four rows, -1 gives 4, and 0 is raised to 1.
    int target = parent.isValid() ? parent.row() : row;
    if (target < 0 || target > rowCount()) target = rowCount();
    return std::max(target, 1);
}

bool GXMappingTableModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                          const QModelIndex&) const {
    if (action != Qt::MoveAction && action != Qt::CopyAction) return false;
    // The list's own drag is a move or nothing, never a file to import.
    if (data && data == ownDrag_.data()) return ownDraggedRow(data).has_value();
    return !droppedMappingFiles(data).empty();
}

bool GXMappingTableModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                       const QModelIndex& parent) {
    if (action == Qt::IgnoreAction) return true;
    const int target = dropRow(row, parent);
    if (const auto from = ownDraggedRow(data)) {
        // The move takes the mapping out before it puts it back in.
        if (actions_.move) actions_.move(*from, *from < target ? target - 1 : target);
        // Nothing for the view to remove afterwards: the list moved the row already.
        return false;
    }
    // An own drag without a movable row, such as the first mapping's, stops here instead of being
    // imported as a file.
    if (data && data == ownDrag_.data()) return false;
    const auto files = droppedMappingFiles(data);
    if (files.empty()) return false;
    if (actions_.import) actions_.import(files, target);
    return true;
}

}  // namespace garvish
