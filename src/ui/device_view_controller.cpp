/*
 * Builds the input tree widget with its two notices and joins them to InputTreeState. Control runs
 * both ways: reports and requests go to the state, which drives the tree through TreeAdapter,
 * while selecting, expanding and collapsing come back to the state as Qt signals. A change made
 * through the adapter raises the same signals as one made by the user. The adapter looks up model
 * indexes afresh for each call, so it keeps none that a device change could make stale. The
 * notices are read from the state by updateNotices() after each report about devices or watching.
 */
#include "ui/device_view_controller.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>

#include "ui/device_tree_model.h"

namespace garvish {

// The tree widget as the tree's state drives it.
class GXDeviceViewController::TreeAdapter final : public InputTreeView {
public:
    // Holds a plain pointer to the controller and looks up its tree and model on each call. It can
    // therefore be made before model_ exists, but must not be called until it does.
    explicit TreeAdapter(GXDeviceViewController* owner) : owner_(owner) {}

    // Opening the row makes the tree emit expanded(), so the state hears of it through
    // itemDidExpand() as if the user had done it. An element without a row is passed over.
    void expandItem(const Element& element) override {
        const QModelIndex index = owner_->model_->indexOf(element);
        if (index.isValid() && !owner_->tree_->isExpanded(index)) owner_->tree_->expand(index);
    }
    // Null both when nothing is selected and when the selected row's element is gone.
    Element selectedItem() const override {
        const QModelIndexList rows = owner_->tree_->selectionModel()->selectedRows();
        return rows.isEmpty() ? nullptr : owner_->model_->elementAt(rows.first());
    }
    // When the element has no row, the selection stays as it was and the caller learns of it from
    // the false result; selectItem() clears the selection in that case.
    bool selectAndScrollTo(const Element& element) override {
        const QModelIndex index = owner_->model_->indexOf(element);
        if (!index.isValid()) return false;
        select(index);
        owner_->tree_->scrollTo(index);
        return true;
    }
    // A null element has no row either, so passing null clears the selection.
    void selectItem(const Element& element) override {
        const QModelIndex index = owner_->model_->indexOf(element);
        if (index.isValid())
            select(index);
        else
            owner_->tree_->selectionModel()->clearSelection();
    }
    void insertDeviceRow(std::uint64_t index) override { owner_->model_->insertDeviceRow(index); }
    void removeDeviceRow(std::uint64_t index) override { owner_->model_->removeDeviceRow(index); }
    void reloadData() override { owner_->model_->reload(); }

private:
    void select(const QModelIndex& index) {
        QItemSelectionModel* selection = owner_->tree_->selectionModel();
        // Already the one selected row: selecting it again would announce nothing new.
        if (selection->isRowSelected(index.row(), index.parent()) &&
            selection->selectedRows().size() == 1)
            return;
        // One command drops the old row and takes the new one, so the state gets a single
        // selectionDidChange() with the new row in place, and none for an empty selection in
        // between.
        selection->setCurrentIndex(index,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    GXDeviceViewController* owner_;
};

GXDeviceViewController::GXDeviceViewController(std::shared_ptr<UserDefaults> defaults,
                                               QWidget* parent)
    : QWidget(parent),
      tree_(new QTreeView(this)),
      noDevicesNotice_(new QLabel(tr("No game controller is connected."), this)),
      hidStoppedNotice_(
          new QLabel(tr("Game controllers are not being watched. Bring this window to the front or "
                        "switch event simulation on."),
                     this)) {
    // The order matters: the state is given the adapter, and the model keeps a reference to the
    // state.
    adapter_ = std::make_shared<TreeAdapter>(this);
    state_ = std::make_unique<InputTreeState>(std::move(defaults), adapter_);
    model_ = new DeviceTreeModel(*state_, this);

    tree_->setObjectName(QStringLiteral("inputsTree"));
    // This also gives the tree a new selection model, so it has to come before the connection to
    // selectionChanged below.
    tree_->setModel(model_);
    tree_->setHeaderHidden(true);
    tree_->setUniformRowHeights(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setAccessibleName(tr("Inputs"));
    tree_->setAccessibleDescription(
        tr("Game controllers and their inputs. Press a button on a controller to select it."));

    for (QLabel* notice : {noDevicesNotice_, hidStoppedNotice_}) {
        notice->setWordWrap(true);
        notice->setAlignment(Qt::AlignCenter);
        notice->setTextFormat(Qt::PlainText);
        notice->setEnabled(false);
    }
    noDevicesNotice_->setObjectName(QStringLiteral("noDevicesNotice"));
    noDevicesNotice_->setAccessibleName(tr("No game controller"));
    hidStoppedNotice_->setObjectName(QStringLiteral("hidStoppedNotice"));
    hidStoppedNotice_->setAccessibleName(tr("Not watching game controllers"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(noDevicesNotice_);
    layout->addWidget(hidStoppedNotice_);
    // The stretch gives the tree the height the notices leave; a hidden notice takes none.
    layout->addWidget(tree_, 1);

    connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { state_->selectionDidChange(); });
    // An index whose element is gone gives null, and the state is then told nothing.
    connect(tree_, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (auto element = model_->elementAt(index)) state_->itemDidExpand(element);
    });
    connect(tree_, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (auto element = model_->elementAt(index)) state_->itemDidCollapse(element);
    });
    updateNotices();
}

// The tree is a child widget, deleted by the QWidget base after the member state_ has been
// destroyed. Without the disconnects, a signal sent while the tree is taken down could reach a
// lambda that uses state_.
GXDeviceViewController::~GXDeviceViewController() {
    // The tree goes before the state it reports to.
    tree_->selectionModel()->disconnect(this);
    tree_->disconnect(this);
}

void GXDeviceViewController::setDelegate(std::weak_ptr<GXDeviceViewControllerDelegate> delegate) {
    state_->setDelegate(std::move(delegate));
}

// The state goes first: the notices are read from it, so in the other order they would show the
// answer from before the device came.
void GXDeviceViewController::addedDeviceAtIndex(const Element& device, std::uint64_t index) {
    state_->addedDeviceAtIndex(device, index);
    updateNotices();
}

void GXDeviceViewController::removedDeviceAtIndex(std::uint64_t index) {
    state_->removedDeviceAtIndex(index);
    updateNotices();
}

void GXDeviceViewController::hidStarted() {
    state_->hidStarted();
    updateNotices();
}

void GXDeviceViewController::hidStopped() {
    state_->hidStopped();
    updateNotices();
}

// If this moves the selection, the state's selectionDidChange() runs before the call returns,
// since the signal is delivered directly.
void GXDeviceViewController::expandAndSelectItem(const Element& element) {
    state_->expandAndSelectItem(element);
}

GXDeviceViewController::Element GXDeviceViewController::selectedHandler() const {
    return state_->selectedHandler();
}

// A new call that changes the state's devices or watching has to end with this, or the old notices
// stay up.
void GXDeviceViewController::updateNotices() {
    noDevicesNotice_->setVisible(state_->noDevicesNoticeVisible());
    hidStoppedNotice_->setVisible(state_->hidStoppedNoticeVisible());
}

}  // namespace garvish
