#include "common/widgets/pushbutton.h"

#include <QtGui/QFontMetrics>

namespace tessarine {

namespace {

// Width factors from the current text size (rows) to each text size (columns), as written in
// the design: 1.33 and 2.66 rather than thirds.
constexpr double kCaptionWidthFactors[4][4] = {
    {1.0, 1.33, 2.0, 2.66},
    {0.75, 1.0, 1.5, 2.0},
    {0.5, 0.666, 1.0, 1.333},
    {0.375, 0.5, 0.75, 1.0},
};

constexpr FontSize kPushButtonTextSizes[] = {Small, Medium, Large, Huge};

} // namespace

PushButton::PushButton(const QString& icon, const QString& text, QWidget* parent)
    : ZvButton(icon, text, parent) {}

PushButton::PushButton(const QString& icon, QWidget* parent) : ZvButton(icon, parent) {}

PushButton::PushButton(QWidget* parent) : ZvButton(parent) {}

void PushButton::setDimensions(const QMap<FontSize, QSize>& dimensions) {
    dimensions_ = dimensions;
}

QMap<FontSize, int> PushButton::getTextWidths() const {
    QMap<FontSize, int> widths;
    const int current = fontSize();
    if (current < Small || current > Huge)
        return widths;
    const int width = QFontMetrics(font()).horizontalAdvance(text());
    for (FontSize size : kPushButtonTextSizes)
        widths.insert(size, static_cast<int>(width * kCaptionWidthFactors[current][size]));
    return widths;
}

QMap<FontSize, int> PushButton::getIconWidths() const {
    QMap<FontSize, int> widths;
    for (FontSize size : kPushButtonTextSizes)
        widths.insert(size, getIconWidth(size));
    return widths;
}

int PushButton::getIconWidth(FontSize size) const {
    const QSize stored = storedIconSize(size);
    return stored.isValid() ? stored.width() + 4 : 0;
}

void PushButton::showEvent(QShowEvent* event) {
    if (dimensions_.isEmpty())
        return;
    const QMap<FontSize, int> textWidths = getTextWidths();
    const QMap<FontSize, int> iconWidths = getIconWidths();
    QMap<FontSize, QSize> sizes;
    for (FontSize size : kPushButtonTextSizes) {
        const QSize extra = dimensions_.value(size, QSize(-1, -1));
        sizes.insert(size, QSize(textWidths.value(size) + iconWidths.value(size) + extra.width(),
                                 extra.height()));
    }
    setFixedSizes(sizes);
    ZvButton::showEvent(event);
}

} // namespace tessarine
