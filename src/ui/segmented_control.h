#pragma once

#include <QWidget>
#include <optional>
#include <vector>

class QToolButton;

namespace garvish {

// A row of segments of which at most one is shown selected. Unlike an exclusive button
// group it can show no selection at all; which segment is selected is decided by the owner,
// which hears every click and then calls setSelected().
class SegmentedControl final : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedControl(QWidget* parent = nullptr);

    // One segment per label, left to right; replaces the segments there were.
    void setSegments(const QStringList& labels);
    int count() const { return static_cast<int>(buttons_.size()); }
    QToolButton* segment(int index) const;
    void setSelected(std::optional<std::size_t> index);
    std::optional<std::size_t> selected() const;

signals:
    void segmentClicked(int index);

private:
    std::vector<QToolButton*> buttons_;
};

}  // namespace garvish
