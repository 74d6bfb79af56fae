#pragma once

#include <QCheckBox>

namespace garvish {

// A check box whose text breaks into lines where its width is too small for one, so that a
// long text does not set how narrow the window may be. Screen readers get the text whole.
class WrappingCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit WrappingCheckBox(const QString& text, QWidget* parent = nullptr);

    // The text as given, without the line breaks the width put in.
    QString fullText() const { return fullText_; }
    void setFullText(const QString& text);

    // As narrow as the widest word.
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // What the indicator and its spacing take of the width.
    int indicatorWidth() const;
    // `fullText_` broken at spaces into lines no wider than `width`, the box's own.
    QString wrapped(int width) const;

    QString fullText_;
};

}  // namespace garvish
