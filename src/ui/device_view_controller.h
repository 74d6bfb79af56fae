#pragma once

#include <QWidget>
#include <memory>

#include "ui_logic/input_tree_state.h"

class QLabel;
class QTreeView;

namespace garvish {

class DeviceTreeModel;

// The input tree of the main window: every connected game pad with its inputs, the notice
// shown when no pad is connected and the one shown while input is not watched. It owns no
// device; the main controller answers for them. Which branches are open and which input is
// selected outlive a restart (InputTreeState keeps them in the settings).
class GXDeviceViewController final : public QWidget {
    Q_OBJECT
public:
    using Element = std::shared_ptr<GXInputPathElement>;

    explicit GXDeviceViewController(std::shared_ptr<UserDefaults> defaults,
                                    QWidget* parent = nullptr);
    ~GXDeviceViewController() override;

    void setDelegate(std::weak_ptr<GXDeviceViewControllerDelegate> delegate);

    // The main controller's calls.
    void addedDeviceAtIndex(const Element& device, std::uint64_t index);
    void removedDeviceAtIndex(std::uint64_t index);
    void hidStarted();
    void hidStopped();
    void expandAndSelectItem(const Element& element);
    Element selectedHandler() const;

    InputTreeState& state() const { return *state_; }
    QTreeView* inputsTree() const { return tree_; }
    DeviceTreeModel* model() const { return model_; }
    QLabel* noDevicesNotice() const { return noDevicesNotice_; }
    QLabel* hidStoppedNotice() const { return hidStoppedNotice_; }

private:
    class TreeAdapter;
    void updateNotices();

    QTreeView* tree_;
    QLabel* noDevicesNotice_;
    QLabel* hidStoppedNotice_;
    std::shared_ptr<TreeAdapter> adapter_;
    std::unique_ptr<InputTreeState> state_;
    DeviceTreeModel* model_;
};

}  // namespace garvish
