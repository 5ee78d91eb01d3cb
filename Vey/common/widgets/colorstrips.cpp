/*
 * Draws and edits a colour through a saturation/value square, a hue strip and an opacity strip.
 * Each picker keeps its background in a QImage and its position in fields, and paints both through
 * paintColorStrip(). Mouse and key events update the position and emit a signal, while the setters
 * only repaint, so an owner can push a colour in from its slot without starting a loop.
 */
#include "common/widgets/colorstrips.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace tessarine {

namespace {

// Also the diameter of the strip markers. The margin is half of it, so a marker centred on
// fraction 0 or 1 still lies inside the strip.
constexpr int kStripHeight = 12;
constexpr int kStripMargin = 6;

// The image with rounded corners, then the white marker.
void paintColorStrip(QWidget* widget, const QImage& image, const QRect& marker) {
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Using the image as a brush lets the rounded rectangle clip it. The texture starts at the
    // widget's origin, so each pixel lands at its own coordinates.
    painter.setBrush(QBrush(image));
    painter.drawRoundedRect(QRect(0, 0, image.width(), image.height()), 6, 6);
    painter.setPen(QPen(Qt::black));
    painter.setBrush(QBrush(Qt::white));
    painter.drawEllipse(marker);
}

// The strip fraction of a pointer position: 0 at x = 6, 1 at x = width - 6.
double stripFraction(const QWidget* widget, double x) {
    const int width = widget->width();
    const double limited = std::clamp(x, static_cast<double>(kStripMargin),
                                      static_cast<double>(width - kStripMargin));
    // On a strip 255 pixels wide, x = 100 gives 94 / 243, about 0.39; x = 2 is first raised to 6
    // and gives 0.
    return (limited - kStripMargin) / (width - 2 * kStripMargin);
}

} // namespace

SVPicker::SVPicker(QWidget* parent)
    : QWidget(parent), image_(kSide, kSide, QImage::Format_RGB32) {
    setMinimumSize(image_.size());
    setFocusPolicy(Qt::StrongFocus);
    fillSquare(image_, 0);
}

// Columns are saturation and rows are value, with the brightest row at the top. Both run up to
// kSide, which must not exceed 255, the limit of fromHsv().
void SVPicker::fillSquare(QImage& image, int hue) {
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            image.setPixelColor(x, y, QColor::fromHsv(hue, x, kSide - y));
}

void SVPicker::setColor(const QColor& color) {
    // Greys have no hue (-1); the far end of the hue strip gives 360, which is hue 0 again and
    // beyond what an HSV colour takes.
    hue_ = std::max(color.hsvHue(), 0) % 360;
    saturation_ = color.hsvSaturation();
    value_ = color.value();
    // The background depends on the hue alone, but it is refilled pixel by pixel on each call.
    fillSquare(image_, hue_);
    update();
}

int SVPicker::hue() const { return hue_; }
int SVPicker::saturation() const { return saturation_; }
int SVPicker::value() const { return value_; }
const QImage& SVPicker::image() const { return image_; }

void SVPicker::paintEvent(QPaintEvent*) {
    // Both corners are inclusive, giving a 16 x 16 marker around (saturation, 255 - value).
    // Saturation 100 and value 200 span (92, 47) to (107, 62).
    paintColorStrip(this, image_,
                    QRect(QPoint(saturation_ - 8, 247 - value_), QPoint(saturation_ + 7, 262 - value_)));
}

// A press is treated as a move, so a click jumps straight to that point. Without mouse tracking,
// further moves arrive only while a button is held.
void SVPicker::mousePressEvent(QMouseEvent* event) { mouseMoveEvent(event); }

void SVPicker::mouseMoveEvent(QMouseEvent* event) {
    // A drag may leave the square, so both coordinates are clamped. y is inverted because value
    // grows upwards.
    const int s = std::clamp(static_cast<int>(std::lround(event->position().x())), 0, kSide);
    const int v = kSide - std::clamp(static_cast<int>(std::lround(event->position().y())), 0, kSide);
    // A QColor made from HSV keeps the hue it was given, so dragging through grey or black does
    // not lose it.
    setColor(QColor::fromHsv(hue_, s, v, 255));
    emit colorChanged();
}

void SVPicker::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left: saturation_ = std::max(saturation_ - 1, 0); break;
    case Qt::Key_Right: saturation_ = std::min(saturation_ + 1, kSide); break;
    case Qt::Key_Up: value_ = std::min(value_ + 1, kSide); break;
    case Qt::Key_Down: value_ = std::max(value_ - 1, 0); break;
    default: QWidget::keyPressEvent(event); break;
    }
    setColor(QColor::fromHsv(hue_, saturation_, value_, 255));
    emit colorChanged();
}

HuePicker::HuePicker(QWidget* parent)
    : QWidget(parent), image_(SVPicker::kSide, kStripHeight, QImage::Format_RGB32) {
    setMinimumSize(image_.size());
    setFocusPolicy(Qt::StrongFocus);
    // Fills the image too, which a new QImage leaves uninitialised.
    setHue(0);
}

void HuePicker::setHue(float hue) {
    // A grey reports its hue as -1, which puts the marker at the start of the strip.
    hue_ = hue <= 0 ? 0 : hue;
    for (int x = 0; x < image_.width(); ++x) {
        const QColor color = QColor::fromHsvF(static_cast<float>(x) / image_.width(), 1, 1);
        for (int y = 0; y < image_.height(); ++y)
            image_.setPixelColor(x, y, color);
    }
    update();
}

float HuePicker::hue() const { return hue_; }

void HuePicker::paintEvent(QPaintEvent*) {
    // This is the marker's left edge, so its centre lies 6 pixels further on, matching
    // stripFraction() while the widget is as wide as its image. With 255 pixels, hue 0.5 gives x =
    // 121 and a centre near 127.
    const int x = static_cast<int>(hue_ * (image_.width() - kStripHeight));
    paintColorStrip(this, image_, QRect(x, 0, kStripHeight, kStripHeight));
}

void HuePicker::mousePressEvent(QMouseEvent* event) { mouseMoveEvent(event); }

void HuePicker::mouseMoveEvent(QMouseEvent* event) {
    hue_ = static_cast<float>(stripFraction(this, std::lround(event->position().x())));
    repaint();
    emit hueChanged();
}

void HuePicker::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Left || key == Qt::Key_Minus)
        hue_ = std::max(hue_ - 1.0F / 255, 0.0F);
    else if (key == Qt::Key_Right || key == Qt::Key_Plus)
        hue_ = std::min(hue_ + 1.0F / 255, 1.0F);
    else
        QWidget::keyPressEvent(event);
    repaint();
    emit hueChanged();
}

// The image has no content until setColor() runs, so that call must come before the first paint;
// ColorPicker makes it in its constructor.
AlphaPicker::AlphaPicker(QWidget* parent)
    : QWidget(parent), image_(SVPicker::kSide + kStripHeight, kStripHeight, QImage::Format_RGB32) {
    setMinimumSize(image_.size());
    setFocusPolicy(Qt::StrongFocus);
}

void AlphaPicker::setColor(const QColor& color) {
    color_ = color;
    const QColor black(Qt::black);
    const QColor grey(Qt::gray);
    for (int y = 0; y < image_.height(); ++y) {
        for (int x = 0; x < image_.width(); ++x) {
            // A checkerboard of 4-pixel squares fading into the opaque colour.
            const QColor& base = ((y / 4) + (x / 4)) % 2 == 0 ? black : grey;
            // The weight of the colour grows from 0 at the left edge. For pure red, a black square
            // a quarter of the way along gets a red part of 0.25.
            const float t = static_cast<float>(x) / image_.width();
            image_.setPixelColor(x, y,
                                 QColor::fromRgbF(base.redF() * (1 - t) + t * color.redF(),
                                                  base.greenF() * (1 - t) + t * color.greenF(),
                                                  base.blueF() * (1 - t) + t * color.blueF()));
        }
    }
    repaint();
}

QColor AlphaPicker::color() const { return color_; }

void AlphaPicker::paintEvent(QPaintEvent*) {
    const int x = static_cast<int>(color_.alphaF() * (image_.width() - kStripHeight));
    paintColorStrip(this, image_, QRect(x, 0, kStripHeight, kStripHeight));
}

void AlphaPicker::mousePressEvent(QMouseEvent* event) { mouseMoveEvent(event); }

void AlphaPicker::mouseMoveEvent(QMouseEvent* event) {
    // The gradient uses only the red, green and blue parts, so a new opacity moves the marker and
    // needs no refill.
    color_.setAlphaF(static_cast<float>(stripFraction(this, event->position().x())));
    repaint();
    emit colorChanged();
}

void AlphaPicker::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    float alpha = color_.alphaF();
    if (key == Qt::Key_Right || key == Qt::Key_Plus)
        alpha = std::min(alpha + 0.01F, 1.0F);
    else if (key == Qt::Key_Left || key == Qt::Key_Minus)
        alpha = std::max(alpha - 0.01F, 0.0F);
    else
        QWidget::keyPressEvent(event);
    color_.setAlphaF(alpha);
    repaint();
    emit colorChanged();
}

} // namespace tessarine
