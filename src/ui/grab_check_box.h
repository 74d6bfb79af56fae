#pragma once

#include <memory>

#include "foundation/user_defaults.h"
#include "ui/wrapping_check_box.h"

namespace garvish {

class GXDeviceViewController;

// "Hide this controller from games while simulating", for the pad selected in the input
// tree: kept in the settings' "grabbed controllers" list. Only a pad read from an event
// node can be hidden; for any other the box is disabled and says why.
class GrabCheckBox final : public WrappingCheckBox {
    Q_OBJECT
public:
    GrabCheckBox(GXDeviceViewController& devices, std::shared_ptr<UserDefaults> defaults,
                 QWidget* parent = nullptr);

    // Shows the selected pad's setting.
    void refresh();

private:
    GXDeviceViewController& devices_;
    std::shared_ptr<UserDefaults> defaults_;
};

}  // namespace garvish
