/*
 * Ties a check box to the pad selected in the input tree. A selection change redraws the box from
 * the settings, and a click writes to them; both look the pad up afresh, so none is kept in
 * between. Settings go by vendor and product id, so two pads sharing both share one setting.
 */
#include "grab_check_box.h"

#include <QItemSelectionModel>
#include <QTreeView>

#include "engine/grabbed_controllers.h"
#include "input/gx_device.h"
#include "ui/device_tree_model.h"
#include "ui/device_view_controller.h"

namespace garvish {

namespace {

// The pad the selected row (the pad's own or one of its inputs') belongs to, if any.
std::shared_ptr<GXDevice> selectedPad(const GXDeviceViewController& devices) {
    const QModelIndexList rows = devices.inputsTree()->selectionModel()->selectedRows();
    if (rows.isEmpty()) return nullptr;
    // Climbs towards the root: for an input two levels below its pad, the third element tested is
    // the pad.
    for (auto element = devices.model()->elementAt(rows.first()); element;
         element = element->parent())
        if (auto pad = std::dynamic_pointer_cast<GXDevice>(element)) return pad;
    return nullptr;
}

}  // namespace

GrabCheckBox::GrabCheckBox(GXDeviceViewController& devices,
                           std::shared_ptr<UserDefaults> defaults, QWidget* parent)
    : WrappingCheckBox(tr("Hide this controller from games while simulating"), parent),
      devices_(devices),
      defaults_(std::move(defaults)) {
    setObjectName(QStringLiteral("grabCheckBox"));
    // The tree needs its model by now: a later setModel() would bring a new selection model, which
    // this connection does not follow.
    connect(devices_.inputsTree()->selectionModel(), &QItemSelectionModel::selectionChanged,
            this, [this] { refresh(); });
    // Unlike toggled, clicked is not emitted by setChecked(), so refresh() never writes the
    // settings.
    connect(this, &QCheckBox::clicked, this, [this](bool checked) {
        auto pad = selectedPad(devices_);
        if (!pad || !pad->device() || !canGrabController(pad->device()->properties())) return;
        setGrabbedController(*defaults_, pad->vendorId(), pad->productId(), checked);
    });
    refresh();
}

void GrabCheckBox::refresh() {
    auto pad = selectedPad(devices_);
    const bool grabbable = pad && pad->device() && canGrabController(pad->device()->properties());
    setEnabled(grabbable);
    // A pad that cannot be grabbed shows unchecked, whatever the settings hold for its ids.
    setChecked(grabbable && isGrabbedController(*defaults_, pad->vendorId(), pad->productId()));
    const QString why =
        !pad ? tr("Select a controller in the list of inputs.")
        : grabbable
            ? tr("While events are simulated, games do not see this controller's own input.")
            : tr("Not available for this controller: it is not read from an event node.");
    setToolTip(why);
    setAccessibleDescription(why);
}

}  // namespace garvish
