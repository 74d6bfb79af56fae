/*
 * Draws the controller as an SVG body with an overlay for each input whose picture is not hidden.
 * The constructor loads the artwork, setFrontEnd keeps a weak reference to the front end, and each
 * paint locks that reference and reads the `hidden` flags afresh. No picture state is stored here,
 * so a changed flag shows only once an update() has led to another paint.
 */
#include "controller_ui/controller_picture_view.h"

#include <QPainter>

#include "driver/zuzoroz_oderez.h"

// The artwork is compiled into this static library; its registration must be called in,
// or the linker drops it.
static void initArtwork() { Q_INIT_RESOURCE(garvish); }

namespace garvish {

void ensureArtwork() {
    // The comma expression gives the void call a value to initialise the static with, so the
    // registration runs on the first call and later calls skip it.
    static const bool done = (initArtwork(), true);
    (void)done;
}

namespace {
// Each picture of the front end and the element of the artwork that draws it.
struct Overlay {
    ControllerPicture ZuzorozOderez::*picture;
    const char* element;
};
using Z = ZuzorozOderez;
constexpr Overlay kOverlays[] = {
    {&Z::leftTriggerButton, "leftTriggerButton"},
    {&Z::rightTriggerButton, "rightTriggerButton"},
    {&Z::leftScopeButton, "leftScopeButton"},
    {&Z::rightScopeButton, "rightScopeButton"},
    {&Z::leftStick, "leftStick"},
    {&Z::rightStick, "rightStick"},
    {&Z::leftStickButton, "leftStickButton"},
    {&Z::rightStickButton, "rightStickButton"},
    {&Z::dupButton, "dupButton"},
    {&Z::ddownButton, "ddownButton"},
    {&Z::dleftButton, "dleftButton"},
    {&Z::drightButton, "drightButton"},
    {&Z::guideButton, "guideButton"},
    {&Z::menuButton, "menuButton"},
    {&Z::aButton, "aButton"},
    {&Z::bButton, "bButton"},
    {&Z::xButton, "xButton"},
    {&Z::yButton, "yButton"},
    {&Z::xboxButton, "xboxButton"},
};
static_assert(std::size(kOverlays) == 19);
}  // namespace

ControllerPictureView::ControllerPictureView(QWidget* parent) : QWidget(parent) {
    // Must come before load(): the ":/garvish" path cannot be resolved until the resource is
    // registered.
    ensureArtwork();
    renderer_.load(QStringLiteral(":/garvish/controller.svg"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ControllerPictureView::setFrontEnd(std::weak_ptr<ZuzorozOderez> frontEnd) {
    frontEnd_ = std::move(frontEnd);
    update();
}

QSize ControllerPictureView::sizeHint() const { return renderer_.defaultSize(); }

int ControllerPictureView::heightForWidth(int width) const {
    const QSize s = renderer_.defaultSize();
    // Multiplying first keeps the integer division from losing the ratio: artwork of 400 x 300 at
    // width 200 gives 200 * 300 / 400 = 150. Artwork without a width falls back to a square.
    return s.width() > 0 ? width * s.height() / s.width() : width;
}

void ControllerPictureView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The artwork keeps its proportions, centred in the widget.
    const QRectF box = renderer_.viewBoxF();
    const qreal scale = std::min(width() / box.width(), height() / box.height());
    // The last transform set applies first to a point: view box origin to zero, then scaling, then
    // centring. A 100 x 100 box in a 300 x 100 widget gets scale 1 and a left margin of 100.
    painter.translate((width() - box.width() * scale) / 2, (height() - box.height() * scale) / 2);
    painter.scale(scale, scale);
    painter.translate(-box.topLeft());
    renderer_.render(&painter, QStringLiteral("body"), renderer_.boundsOnElement("body"));
    auto frontEnd = frontEnd_.lock();
    if (!frontEnd) return;
    for (const Overlay& o : kOverlays) {
        // Table order is painting order, so a later entry covers an earlier one where they
        // overlap.
        if (((*frontEnd).*o.picture).hidden) continue;
        const QString id = QString::fromLatin1(o.element);
        renderer_.render(&painter, id, renderer_.boundsOnElement(id));
    }
}

}  // namespace garvish
