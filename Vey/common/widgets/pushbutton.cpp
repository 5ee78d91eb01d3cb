#include "common/widgets/pushbutton.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

#include <algorithm>
#include <cmath>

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
    applyDimensions();
    ZvButton::showEvent(event);
}

void PushButton::changeEvent(QEvent* event) {
    ZvButton::changeEvent(event);
    // A new text size reaches the font only after the sizes were set from the old one, and
    // the style's font after its change events: measured again once the restyle is done.
    if ((event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) &&
        !dimensions_.isEmpty() && isVisible() && !reapplyQueued_) {
        reapplyQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                reapplyQueued_ = false;
                if (isVisible())
                    applyDimensions();
            },
            Qt::QueuedConnection);
    }
}

int PushButton::styleFrameWidth() const {
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = QRect(0, 0, 1000, std::max(height(), 1));
    option.text = text();
    option.icon = icon();
    option.iconSize = iconSize();
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    return contents.isValid() ? std::max(0, option.rect.width() - contents.width()) : 0;
}

void PushButton::applyDimensions() {
    if (applyingDimensions_)
        return;
    applyingDimensions_ = true;
    const QMap<FontSize, int> textWidths = getTextWidths();
    const QMap<FontSize, int> iconWidths = getIconWidths();
    // At the current text size the caption is measured, not extrapolated: the width never
    // leaves less than the caption and icon need inside the style's border and padding.
    const int current = fontSize();
    // Rounded up: whole-pixel advances can fall short of what the glyphs take.
    const int measured = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) +
                         (current >= Small && current <= Huge
                              ? iconWidths.value(static_cast<FontSize>(current))
                              : 0);
    const int frame = styleFrameWidth();
    QMap<FontSize, QSize> sizes;
    for (FontSize size : kPushButtonTextSizes) {
        const QSize extra = dimensions_.value(size, QSize(-1, -1));
        int width = textWidths.value(size) + iconWidths.value(size) + extra.width();
        if (size == current && !text().isEmpty())
            width = std::max(width, measured + frame);
        sizes.insert(size, QSize(width, extra.height()));
    }
    // Setting sizes restyles the button, and a restyle measures again: the same sizes set
    // again would keep that cycle running for as long as the button is shown.
    bool changed = false;
    for (auto size = sizes.cbegin(); size != sizes.cend() && !changed; ++size)
        changed = storedFixedSize(size.key()) != size.value();
    if (changed)
        setFixedSizes(sizes);
    applyingDimensions_ = false;
}

} // namespace tessarine
