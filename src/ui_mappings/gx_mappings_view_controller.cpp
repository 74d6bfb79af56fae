/*
 * Runs the drop-down list of mappings: a panel under a trigger button with a table and buttons to
 * add, remove and reorder. User actions go to the delegate as requests, and the list's owner
 * reports back through the row operations, which update selection, buttons and trigger text. Two
 * guards keep the table's own selection changes from being reported as picks: selecting_ and the
 * model's isChanging. While the panel is open, an application-wide event filter watches for the
 * user turning elsewhere and closes it. Files dropped in are imported one by one, and rows dragged
 * out are written to a private folder first.
 */
#include "ui_mappings/gx_mappings_view_controller.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/log.h"
#include "qt/mapping_button_text.h"
#include "ui_mappings/drag_files.h"

namespace garvish {

namespace {
// Files of earlier drags out are kept this long for slow file managers.
constexpr std::chrono::seconds kDragFileAge{600};
}  // namespace

// Closes the editor without committing, so a half-typed name is dropped and the mapping keeps its
// old one. Does nothing when no name is being edited.
void MappingTableView::abortEditing() {
    if (state() != EditingState) return;
    if (QWidget* editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void MappingTableView::keyPressEvent(QKeyEvent* event) {
    // During a rename these keys belong to the text editor. With a modifier held they go on to the
    // base class as well.
    if (state() != EditingState &&
        (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
        event->modifiers() == Qt::NoModifier) {
        emit removeRequested();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void MappingTableView::dragMoveEvent(QDragMoveEvent* event) {
    QTableView::dragMoveEvent(event);
    // The base class has to judge the position first, so just an accepted move is changed.
    // source() is null for a drag from another application; such a file is offered as a copy where
    // the source allows it, while a drag within the table stays a move and reorders.
    if (event->isAccepted() && event->source() != this && event->dropAction() == Qt::MoveAction &&
        (event->possibleActions() & Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void MappingTableView::dropEvent(QDropEvent* event) {
    // Set before the base class runs, as it passes the event's action on to the model with the
    // dropped data.
    if (event->source() != this && (event->possibleActions() & Qt::CopyAction))
        event->setDropAction(Qt::CopyAction);
    QTableView::dropEvent(event);
}

GXMappingsViewController::GXMappingsViewController(GXMappingList& list, QAbstractButton* trigger,
                                                   QObject* parent)
    : QObject(parent), list_(list), trigger_(trigger) {
    // The order matters: table and buttons are children of the panel, the layout takes all of
    // them, and connectControls needs the selection model that setModel creates.
    makePopover();
    makeTable();
    makeButtons();
    layOutPopover();
    connectControls();
    connectTrigger();
    connectModelActions();
    // Shows the mapping in effect from the start; an unknown one becomes -1, which marks no row.
    const auto current = list_.indexOfMapping(list_.currentMapping().get());
    changedActiveMappingToIndex(current == kMappingNotFound ? -1 : current);
}

void GXMappingsViewController::makePopover() {
    // A panel over the trigger's window, under the trigger: placed by us on any window
    // system (Wayland lets no window place itself), part of the window's accessible tree, and
    // closed when the user turns elsewhere or presses Escape, like a popover. Without a
    // trigger it is a frameless tool window of its own.
    QWidget* window = trigger_ ? trigger_->window() : nullptr;
    popover_ = window ? new QFrame(window) : new QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    // An explicit hide keeps a child panel from appearing together with its window when that is
    // first shown.
    popover_->hide();
    popover_->setFrameShape(QFrame::StyledPanel);
    popover_->setAutoFillBackground(true);
    popover_->setObjectName(QStringLiteral("mappingListPopover"));
    popover_->setAccessibleName(tr("Mappings"));
    popover_->installEventFilter(this);
    // The window's filter sees its resizing and deactivation. While the panel is open the
    // application's filter sees them too, but after the first has closed the panel,
    // turnedElsewhere answers false to the second.
    if (window) window->installEventFilter(this);
}

void GXMappingsViewController::makeTable() {
    model_ = new GXMappingTableModel(list_, this);
    table_ = new MappingTableView(popover_);
    table_->setObjectName(QStringLiteral("mappingList"));
    table_->setAccessibleName(tr("Mapping list"));
    table_->setAccessibleDescription(
        tr("Choose the mapping in effect; rename it in place, drag it to reorder or to a folder"));
    table_->setModel(model_);
    table_->horizontalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();
    table_->setShowGrid(false);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Besides a double click and the platform's edit key, a click on the row already selected
    // starts a rename.
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::SelectedClicked);
    table_->setDragEnabled(true);
    table_->setAcceptDrops(true);
    table_->setDropIndicatorShown(true);
    // Without overwriting, a drop lands between rows instead of replacing the one under the
    // pointer.
    table_->setDragDropOverwriteMode(false);
    table_->setDragDropMode(QAbstractItemView::DragDrop);
    table_->setDefaultDropAction(Qt::MoveAction);
    // Tab leaves the table for the buttons instead of stepping through the cells.
    table_->setTabKeyNavigation(false);
    table_->setMinimumSize(240, 200);
}

void GXMappingsViewController::makeButtons() {
    auto makeButton = [this](const QString& text, const QString& name, const QString& tip,
                             const char* objectName) {
        auto* button = new QPushButton(text, popover_);
        button->setObjectName(QString::fromLatin1(objectName));
        // The label is a bare symbol, so a screen reader gets the words from here.
        button->setAccessibleName(name);
        button->setToolTip(tip);
        // In a dialog, an auto-default button could take the Enter key.
        button->setAutoDefault(false);
        return button;
    };
    add_ = makeButton(QStringLiteral("+"), tr("Add mapping"), tr("Add a new, empty mapping"),
                      "addMapping");
    remove_ = makeButton(QStringLiteral("\u2212"), tr("Remove mapping"),
                         tr("Remove the selected mapping"), "removeMapping");
    moveUp_ = makeButton(QStringLiteral("\u2191"), tr("Move mapping up"),
                         tr("Move the selected mapping one place up"), "moveUp");
    moveDown_ = makeButton(QStringLiteral("\u2193"), tr("Move mapping down"),
                           tr("Move the selected mapping one place down"), "moveDown");
}

void GXMappingsViewController::layOutPopover() {
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add_);
    buttons->addWidget(remove_);
    buttons->addStretch(1);
    buttons->addWidget(moveUp_);
    buttons->addWidget(moveDown_);
    auto* layout = new QVBoxLayout(popover_);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(table_);
    layout->addLayout(buttons);
}

void GXMappingsViewController::connectControls() {
    connect(add_, &QPushButton::clicked, this, &GXMappingsViewController::addClicked);
    connect(remove_, &QPushButton::clicked, this, &GXMappingsViewController::removeClicked);
    connect(table_, &MappingTableView::removeRequested, this,
            &GXMappingsViewController::removeClicked);
    connect(moveUp_, &QPushButton::clicked, this, &GXMappingsViewController::moveUpClicked);
    connect(moveDown_, &QPushButton::clicked, this, &GXMappingsViewController::moveDownClicked);
    // Bound to the selection model of the present table model. Another setModel call would create
    // a new one, and picks would no longer arrive here.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &GXMappingsViewController::tableViewSelectionDidChange);
    connect(model_, &GXMappingTableModel::currentMappingChanged, this,
            [this](int row) { changedActiveMappingToIndex(row); });
    // Inserted and removed rows end any renaming.
    connect(model_, &QAbstractItemModel::rowsAboutToBeInserted, table_,
            &MappingTableView::abortEditing);
    connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, table_,
            &MappingTableView::abortEditing);
}

void GXMappingsViewController::connectTrigger() {
    if (!trigger_) return;
    // The window's own description of its button stands, where it has one.
    if (trigger_->accessibleName().isEmpty()) trigger_->setAccessibleName(tr("Mapping"));
    if (trigger_->accessibleDescription().isEmpty())
        trigger_->setAccessibleDescription(tr("The mapping in effect; opens the mapping list"));
    connect(trigger_, &QAbstractButton::clicked, this, &GXMappingsViewController::triggerClicked);
}

// The model changes nothing in the list through these callbacks itself: renames, moves and imports
// become requests to the delegate, which may turn them down. Without a delegate they have no
// effect.
void GXMappingsViewController::connectModelActions() {
    GXMappingTableModel::Actions actions;
    actions.rename = [this](int row, const QString& name) {
        if (delegate_)
            delegate_->mappingsViewControllerRenameMappingAtIndexToName(*this, row,
                                                                        name.toStdString());
    };
    actions.move = [this](int from, int to) {
        if (delegate_)
            delegate_->mappingsViewControllerMoveMappingFromIndexToIndex(*this, from, to);
    };
    actions.import = [this](const std::vector<std::filesystem::path>& files, int row) {
        importFiles(files, row);
    };
    actions.writeDragFile = [this](int row) { return writeDragFile(row); };
    model_->setActions(std::move(actions));
}

GXMappingsViewController::~GXMappingsViewController() {
    // The files of drags out are for the file manager of this session only: gone at exit.
    if (dragFilesFolder_) removeAllDragFiles(*dragFilesFolder_);
    // The model goes with this object: the table must not keep it past that.
    qApp->removeEventFilter(this);
    // The window owns the panel and may already have deleted it, which leaves popover_ null. The
    // filters go first, so that events sent during the deletion do not reach this object while it
    // is being destroyed. Deleting the panel takes the table and the buttons with it.
    if (popover_) {
        popover_->removeEventFilter(this);
        if (QWidget* window = popover_->parentWidget()) window->removeEventFilter(this);
        delete popover_.data();
    }
}

// Single selection leaves at most one row; -1 stands for none.
int GXMappingsViewController::selectedRow() const {
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void GXMappingsViewController::present(const Error& error) {
    logf(LogLevel::Error, "%s", error.localizedDescription.c_str());
    if (presentError_) presentError_(error);
}

// --- Actions ---

void GXMappingsViewController::addClicked() {
    // The new mapping is handed over without a position, so the place is for the delegate to
    // choose. The list shows it when the row is reported as inserted.
    if (delegate_)
        delegate_->mappingsViewControllerAddMapping(*this, std::make_shared<GXMapping>());
}

void GXMappingsViewController::removeClicked() {
    // Serves both the button and the Delete key, and the key works even where the button is
    // disabled. So the delegate is asked again here, also with -1 when nothing is selected.
    const int row = selectedRow();
    if (delegate_ && delegate_->mappingsViewControllerCanRemoveMappingAtIndex(*this, row))
        delegate_->mappingsViewControllerRemoveMappingAtIndex(*this, row);
}

void GXMappingsViewController::moveUpClicked() {
    const int row = selectedRow();
    if (!delegate_ ||
        !delegate_->mappingsViewControllerCanMoveMappingFromIndexToIndex(*this, row, row - 1))
        return;
    delegate_->mappingsViewControllerMoveMappingFromIndexToIndex(*this, row, row - 1);
    // The selection follows the moved mapping, so repeated clicks carry it further: from row 3 to
    // 2, then to 1. selectRow does not report this as a choice.
    selectRow(row - 1);
}

void GXMappingsViewController::moveDownClicked() {
    // The same order as moving up: ask, move, then select the new place.
    const int row = selectedRow();
    if (!delegate_ ||
        !delegate_->mappingsViewControllerCanMoveMappingFromIndexToIndex(*this, row, row + 1))
        return;
    delegate_->mappingsViewControllerMoveMappingFromIndexToIndex(*this, row, row + 1);
    selectRow(row + 1);
}

// Opens the list, or brings an open one forward; it does not close it as triggerClicked may. The
// panel is placed before it shows, and the table gets the focus so that the arrow keys work at
// once.
void GXMappingsViewController::mappingTriggerClicked() {
    if (trigger_) placeUnderTrigger();
    popover_->show();
    popover_->raise();
    popover_->activateWindow();
    table_->setFocus(Qt::PopupFocusReason);
}

void GXMappingsViewController::placeUnderTrigger() {
    // Below the trigger, starting at its left edge, and within the window.
    QWidget* window = popover_->parentWidget();
    const QPoint at = trigger_->mapTo(window, QPoint(0, trigger_->height()));
    // In a window of 400 by 300, a trigger at (20, 10) that is 30 high puts the panel at (20, 40)
    // with room for 380 by 260; a larger size hint is cut to that. The minimum of 1 keeps the size
    // positive when the trigger touches the window's edge.
    const QSize room(std::max(window->width() - at.x(), 1), std::max(window->height() - at.y(), 1));
    popover_->resize(popover_->sizeHint().boundedTo(room));
    popover_->move(at);
}

void GXMappingsViewController::triggerClicked() {
    // A click on the trigger while the list is open only closes it.
    if (popover_->isVisible()) {
        close();
        return;
    }
    mappingTriggerClicked();
}

void GXMappingsViewController::close() {
    // Asked before hiding, since hiding takes the focus out of the panel. When the user has moved
    // the focus elsewhere this is false, and the trigger does not steal it back.
    const bool hadFocus = popover_->isAncestorOf(QApplication::focusWidget());
    popover_->hide();
    // Where the keyboard was in the list, it goes back to the trigger.
    if (hadFocus && trigger_) trigger_->setFocus(Qt::PopupFocusReason);
}

bool GXMappingsViewController::turnedElsewhere(QObject* watched, QEvent* event) const {
    // An open rename keeps the panel up, whatever happens around it.
    if (!popover_->isVisible() || table_->isEditing()) return false;
    switch (event->type()) {
        case QEvent::WindowDeactivate:
            // Another window in front.
            return watched == popover_->window();
        case QEvent::MouseButtonPress: {
            // A press in the window outside the list and its trigger.
            auto* widget = qobject_cast<QWidget*>(watched);
            // The trigger is left out: closing on its press would let the click that follows find
            // the list hidden and open it again.
            return widget && widget->window() == popover_->window() && widget != popover_ &&
                   !popover_->isAncestorOf(widget) && widget != trigger_;
        }
        // Covers the keyboard, such as Tab moving on from the last button to a widget outside the
        // panel.
        case QEvent::FocusIn: {
            auto* widget = qobject_cast<QWidget*>(watched);
            return widget && widget->window() == popover_->window() && widget != popover_ &&
                   !popover_->isAncestorOf(widget) && widget != trigger_;
        }
        // Position and size were worked out for the old window size, so the list closes rather
        // than hang over the edge. A panel without a parent does not match here.
        case QEvent::Resize:
            // The window changed size under it.
            return watched == popover_->parentWidget();
        default:
            return false;
    }
}

bool GXMappingsViewController::eventFilter(QObject* watched, QEvent* event) {
    if (turnedElsewhere(watched, event)) {
        close();
        // The base class answers false, so the press or focus change that closed the list still
        // reaches its target.
        return QObject::eventFilter(watched, event);
    }
    if (watched == popover_) {
        switch (event->type()) {
            case QEvent::Show:
                // Keeps the button drawn as pressed for as long as its list is open.
                if (trigger_) trigger_->setDown(true);
                // Presses and focus anywhere in the window may close it while it is open.
                qApp->installEventFilter(this);
                break;
            case QEvent::Hide:
                if (trigger_) trigger_->setDown(false);
                // The application-wide filter sees every event of the program, so it stays
                // installed just while the panel is visible.
                qApp->removeEventFilter(this);
                break;
            case QEvent::KeyPress:
                // A key that the focused child leaves unused travels up to the panel and arrives
                // here. Answering true stops it from going on to the window, where Escape might
                // close a dialog.
                if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                    close();
                    return true;
                }
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// --- Row operations ---

void GXMappingsViewController::beginUpdates() { ++updates_; }

// Updates may be nested, and the work waits for the outermost end: after two begins the first end
// leaves 1 and returns, the second reaches 0 and goes on. A surplus end does not push the count
// below zero.
void GXMappingsViewController::endUpdates() {
    if (updates_ > 0) --updates_;
    if (updates_ > 0) return;
    if (pendingEdit_) {
        const int row = *pendingEdit_;
        // Cleared before editing starts, so that the request is served once.
        pendingEdit_.reset();
        startEditing(row);
    }
    // Rows may have come, gone or moved, so what can be removed or moved is asked again for the
    // selected row.
    changedActiveMappingToIndex(selectedRow());
}

void GXMappingsViewController::addedMappingAtIndexStartEditing(std::int64_t index,
                                                               bool startEditing) {
    table_->abortEditing();
    // The row itself comes with the list's insertion; editing waits until it is there.
    if (!startEditing) return;
    // Within a batch the row is remembered for endUpdates. A later request in the same batch
    // replaces an earlier one.
    if (updates_ > 0)
        pendingEdit_ = int(index);
    else
        this->startEditing(int(index));
}

void GXMappingsViewController::startEditing(int row) {
    // A remembered row may be out of range by the end of the batch; then no list opens.
    if (row < 0 || row >= model_->rowCount()) return;
    // The opening function rather than triggerClicked, which would close a list that is already
    // open.
    mappingTriggerClicked();
    const QModelIndex index = model_->index(row, 0);
    selectRow(row);
    table_->edit(index);
    // The whole name selected, also once the popup has become the active window.
    if (auto* editor = qobject_cast<QLineEdit*>(table_->indexWidget(index))) {
        editor->selectAll();
        // The editor is the timer's context object, so the call is dropped if the editor is
        // deleted first.
        QTimer::singleShot(0, editor, [editor] { editor->selectAll(); });
    }
    table_->scrollTo(index);
}

void GXMappingsViewController::removedMappingAtIndex(std::int64_t) { table_->abortEditing(); }

void GXMappingsViewController::reloadData() { model_->reload(); }

void GXMappingsViewController::changedActiveMappingToIndex(std::int64_t index) {
    // The delegate's answer comes first; without a delegate the mapping is read straight from the
    // list, with a range check. A negative index gives null in both cases.
    const std::shared_ptr<GXMapping> mapping =
        delegate_ && index >= 0
            ? delegate_->mappingsViewControllerMappingForIndex(*this, std::uint64_t(index))
        : index >= 0 && std::uint64_t(index) < list_.mappings().size()
            ? list_.mappings()[std::size_t(index)]
            : nullptr;
    // Tests the delegate before asking, so without one the three buttons stay disabled.
    auto can = [this](auto&& ask) { return delegate_ != nullptr && ask(); };
    remove_->setEnabled(mapping && can([&] {
                            return delegate_->mappingsViewControllerCanRemoveMappingAtIndex(*this,
                                                                                            index);
                        }));
    // Each direction is asked for separately. For row 0 the question is a move from 0 to -1, so
    // the delegate has to refuse targets outside the list.
    moveUp_->setEnabled(mapping && can([&] {
                            return delegate_->mappingsViewControllerCanMoveMappingFromIndexToIndex(
                                *this, index, index - 1);
                        }));
    moveDown_->setEnabled(
        mapping && can([&] {
            return delegate_->mappingsViewControllerCanMoveMappingFromIndexToIndex(*this, index,
                                                                                   index + 1);
        }));
    // A position outside the list marks no row.
    if (!mapping) return;
    if (trigger_) showMappingOnButton(trigger_, QString::fromStdString(mapping->name()));
    selectRow(int(index));
}

void GXMappingsViewController::selectRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    const QModelIndex index = model_->index(row, 0);
    // The selection signal arrives during the call below. The flag marks it as the program's own,
    // so that tableViewSelectionDidChange does not report it to the delegate as the user's choice.
    selecting_ = true;
    table_->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selecting_ = false;
    table_->scrollTo(index);
}

void GXMappingsViewController::tableViewSelectionDidChange() {
    // Rows the list inserts, moves or removes move the selection along; that chooses nothing.
    if (selecting_ || model_->isChanging()) return;
    const int row = selectedRow();
    // An emptied selection chooses nothing, so the mapping in effect stays.
    if (row < 0) return;
    if (delegate_) delegate_->mappingsViewControllerChoseMappingAtIndex(*this, row);
}

// --- Drops and drags out ---

void GXMappingsViewController::importFiles(const std::vector<std::filesystem::path>& files,
                                           int row) {
    if (!delegate_) return;
    std::int64_t at = row;
    for (const auto& file : files) {
        // The count before and after an import tells how many mappings it added, as the result
        // says just whether it worked.
        const std::int64_t before = delegate_->numberOfMappings(*this);
        const Result<void> imported =
            delegate_->mappingsViewControllerImportMappingFromURLAtIndex(*this, file, at);
        // A file that fails is reported and the rest go on, with the position unchanged. Of three
        // files dropped at row 2 where the second fails, the first goes to 2 and the third to 3.
        if (!imported) {
            present(imported.error());
            continue;
        }
        // The next file goes below the one just added, so that they keep their order.
        at += std::max<std::int64_t>(0, delegate_->numberOfMappings(*this) - before);
    }
}

// Writes the row's mapping to a real file that a file manager can take. No value means there is
// nothing to drag; a failed folder or write has then been reported to the user, a missing mapping
// has not.
std::optional<std::filesystem::path> GXMappingsViewController::writeDragFile(int row) {
    const std::shared_ptr<GXMapping> mapping =
        delegate_ ? delegate_->mappingsViewControllerMappingForIndex(*this, std::uint64_t(row))
                  : nullptr;
    if (!mapping) return std::nullopt;
    // A folder set on this object is used as it is; the default one is made and checked in the
    // call.
    Result<std::filesystem::path> folder =
        dragFolder_ ? Result<std::filesystem::path>(*dragFolder_) : defaultDragFolder();
    if (!folder) {
        present(folder.error());
        return std::nullopt;
    }
    // Leftovers are cleared at the next drag rather than after the drop, since a slow file manager
    // may still be reading the file.
    removeOldDragFiles(*folder, kDragFileAge);
    // Remembered before writing, so that the destructor clears the folder even when this write
    // fails.
    dragFilesFolder_ = *folder;
    Result<std::filesystem::path> file = writeMappingForDrag(*mapping, *folder);
    if (!file) {
        present(file.error());
        return std::nullopt;
    }
    return *file;
}

}  // namespace garvish
