#pragma once

#include <QSvgRenderer>
#include <QWidget>
#include <memory>

namespace garvish {

class ZuzorozOderez;

// Registers the compiled-in artwork (pictures, tray images); safe to call many times.
void ensureArtwork();

// The live picture of the controller: the body, and over it the picture of every input
// that is engaged now. It redraws at most once per frame: picturesChanged() only marks it
// dirty, and Qt merges the marks into one paint.
class ControllerPictureView final : public QWidget {
    Q_OBJECT
public:
    explicit ControllerPictureView(QWidget* parent = nullptr);

    // The front end whose pictures are shown; none shows the body alone.
    void setFrontEnd(std::weak_ptr<ZuzorozOderez> frontEnd);
    void picturesChanged() { update(); }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer renderer_;
    std::weak_ptr<ZuzorozOderez> frontEnd_;
};

}  // namespace garvish
