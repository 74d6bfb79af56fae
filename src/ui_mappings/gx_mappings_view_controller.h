#pragma once

#include <QAbstractButton>
#include <QObject>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <memory>
#include <optional>

#include "engine/gx_mapping_list.h"
#include "foundation/error.h"
#include "ui_logic/mapping_import.h"
#include "ui_mappings/gx_mappings_view_controller_delegate.h"
#include "ui_mappings/mapping_table_model.h"
class QFrame;
class QPushButton;

namespace garvish {

// The mapping list's table: its editor can be given up without committing.
class MappingTableView final : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    // Closes an open name editor and drops what was typed.
    void abortEditing();
    bool isEditing() const { return state() == EditingState; }

signals:
    // Delete or Backspace on a row (not while its name is edited).
    void removeRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Files from a file manager are copied, never moved away from where they are.
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// The list of mappings in a popup anchored to the mapping button: choosing, adding,
// renaming in place, removing and reordering mappings, dragging one out as a mapping file
// and dropping mapping files in. Every question and change goes to the delegate; the
// table's rows follow the mapping list's own changes.
class GXMappingsViewController final : public QObject, public GXMappingListRows {
    Q_OBJECT
public:
    // `trigger` shows the name of the mapping in effect and opens the list; the popup opens
    // at it; may be null.
    GXMappingsViewController(GXMappingList& list, QAbstractButton* trigger,
                             QObject* parent = nullptr);
    ~GXMappingsViewController() override;

    void setDelegate(GXMappingsViewControllerDelegate* delegate) { delegate_ = delegate; }
    // Where failures of drops and drags out go (the main window's error queue).
    void setErrorPresenter(std::function<void(const Error&)> present) {
        presentError_ = std::move(present);
    }
    // Where mapping files are written for a drag out (a private folder by default).
    void setDragFolder(std::filesystem::path folder) { dragFolder_ = std::move(folder); }

    QAbstractButton* mappingListTrigger() const { return trigger_; }
    QFrame* mappingListPopover() const { return popover_; }
    MappingTableView* mappingList() const { return table_; }
    GXMappingTableModel* model() const { return model_; }
    QPushButton* addMapping() const { return add_; }
    QPushButton* removeMapping() const { return remove_; }
    QPushButton* moveUp() const { return moveUp_; }
    QPushButton* moveDown() const { return moveDown_; }

    // Actions.
    void addClicked();
    void removeClicked();
    void moveUpClicked();
    void moveDownClicked();
    // Opens the list at the trigger (also from the menus' overflow item).
    void mappingTriggerClicked();

    // Row operations the main window drives.
    void beginUpdates() override;
    void endUpdates() override;
    void addedMappingAtIndexStartEditing(std::int64_t index, bool startEditing) override;
    void removedMappingAtIndex(std::int64_t index);
    void changedActiveMappingToIndex(std::int64_t index);
    void reloadData();

    // The selected row, or -1.
    int selectedRow() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Whether `event` means the user turned away from the open list: another window in front,
    // a press or the focus elsewhere in the window, the window resized.
    bool turnedElsewhere(QObject* watched, QEvent* event) const;
    void placeUnderTrigger();
    void close();
    // The trigger's click: opens the list, or closes it when it is open.
    void triggerClicked();

private:
    // Set-up steps of the constructor, in this order.
    void makePopover();
    void makeTable();
    void makeButtons();
    void layOutPopover();
    void connectControls();
    void connectTrigger();
    void connectModelActions();

    void tableViewSelectionDidChange();
    void selectRow(int row);
    void startEditing(int row);
    void importFiles(const std::vector<std::filesystem::path>& files, int row);
    std::optional<std::filesystem::path> writeDragFile(int row);
    void present(const Error& error);

    GXMappingList& list_;
    QPointer<QAbstractButton> trigger_;
    GXMappingsViewControllerDelegate* delegate_ = nullptr;
    std::function<void(const Error&)> presentError_;
    std::optional<std::filesystem::path> dragFolder_;
    // Where this list has written files of drags out, once it has.
    std::optional<std::filesystem::path> dragFilesFolder_;

    // Lives in the trigger's window, which may go first.
    QPointer<QFrame> popover_;
    MappingTableView* table_ = nullptr;
    GXMappingTableModel* model_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* moveUp_ = nullptr;
    QPushButton* moveDown_ = nullptr;

    int updates_ = 0;
    // Our own selection changes choose nothing.
    bool selecting_ = false;
    std::optional<int> pendingEdit_;
};

}  // namespace garvish
