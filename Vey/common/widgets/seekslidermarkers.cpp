/*
 * Draws the playhead as a filled rectangle and the in and out markers as tinted icons, and works
 * out the area in which each can be grabbed. Focus shows as a colour change: the handle swaps its
 * fill colour, while a marker recolours its pixmap and keeps its own colour aside for when focus
 * leaves. Both paint from that prepared state, so a change of size or colour has to update it
 * first.
 */
#include "common/widgets/seekslidermarkers.h"

#include <QtGui/QIcon>
#include <QtGui/QPainter>

namespace tessarine {

namespace {

// QColor built from a plain RGB number ignores the alpha byte, so this is opaque.
const QColor kSeekFocusColor(0x299BF0);

// A child of width w and height h at (x, y): its own geometry when it is wider than high, else
// the h x h square centred on it, shifted by the offset.
QRect seekSweetSpot(const QRect& geometry, int offset) {
    const int w = geometry.width();
    const int h = geometry.height();
    if (h / 2 < w / 2)
        return geometry;
    // The 5 x 26 handle at x = 100 gives 100 + 2 - 13 = 89, a 26 x 26 square reaching well past
    // both edges. Halves are whole numbers, so odd sizes round down.
    return QRect(geometry.x() + w / 2 - h / 2 + offset, geometry.y(), h, h);
}

} // namespace

SeekSliderHandle::SeekSliderHandle(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMouseTracking(true);
    setFixedSize(5, 26);
    update();
}

void SeekSliderHandle::setHandleSize(int width, int height) {
    setFixedSize(width, height);
    update();
}

QRect SeekSliderHandle::sweetSpot() const { return seekSweetSpot(geometry(), 0); }

QColor SeekSliderHandle::color() const { return color_; }

void SeekSliderHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area(0, 0, width(), height());
    painter.fillRect(area, color_);
    painter.setPen(QPen(QColor(0x08141B), 0.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(area);
}

void SeekSliderHandle::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // color() also returns the focus colour until focus leaves.
    color_ = kSeekFocusColor;
    repaint();
}

void SeekSliderHandle::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    color_ = QColor(0xF2, 0xF2, 0xF3);
    repaint();
}

SeekSliderMarker::SeekSliderMarker(const QString& iconPath, double anchor, QWidget* parent)
    : QWidget(parent), iconPath_(iconPath), anchor_(anchor) {
    setMarkerSize(9, 24);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMouseTracking(true);
}

QSize SeekSliderMarker::sizeHint() const { return pixmap_.size(); }

void SeekSliderMarker::setMarkerSize(int width, int height) {
    // The icon is rendered afresh for each size rather than scaled, and comes back in its own
    // colours, hence the tint that follows.
    pixmap_ = QIcon(iconPath_).pixmap(QSize(width, height), QIcon::Normal, QIcon::Off);
    tint(color_);
    setFixedSize(width, height);
}

void SeekSliderMarker::setMarkerColor(const QColor& color) {
    color_ = color;
    tint(color_);
}

QColor SeekSliderMarker::markerColor() const { return color_; }

void SeekSliderMarker::tint(const QColor& color) {
    if (pixmap_.isNull())
        return;
    QPainter painter(&pixmap_);
    // SourceIn takes the colour from the fill and multiplies the alphas, so an opaque colour keeps
    // the icon's shape however often it is tinted again.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap_.rect(), color);
}

// Rounded down: an anchor of 0.5 on a 9 pixel wide marker gives 4. It follows the current width,
// so a new marker size changes it.
int SeekSliderMarker::markerOffset() const { return static_cast<int>(anchor_ * width()); }

void SeekSliderMarker::setSweetSpotOffset(int offset) { sweetSpotOffset_ = offset; }

int SeekSliderMarker::sweetSpotOffset() const { return sweetSpotOffset_; }

QRect SeekSliderMarker::sweetSpot() const { return seekSweetSpot(geometry(), sweetSpotOffset_); }

void SeekSliderMarker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, pixmap_);
}

void SeekSliderMarker::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Only the pixmap takes the focus colour; color_ stays as set, which lets focusOutEvent
    // restore it.
    tint(kSeekFocusColor);
    repaint();
}

void SeekSliderMarker::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    tint(color_);
    repaint();
}

} // namespace tessarine
