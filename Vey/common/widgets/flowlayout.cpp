/*
 * Arranges items in wrapping lines. One routine, doLayout(), serves both measuring and placing, so
 * the height promised for a width matches what is later laid out. Gaps come from the given
 * spacing, else from the parent, else from the style of each item's widget.
 */
#include "common/widgets/flowlayout.h"

#include <QtWidgets/QWidget>

namespace tessarine {

FlowLayout::FlowLayout(QWidget* parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent), hSpace_(hSpacing), vSpace_(vSpacing) {
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::FlowLayout(int margin, int hSpacing, int vSpacing)
    : hSpace_(hSpacing), vSpace_(vSpacing) {
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::~FlowLayout() {
    // The layout owns its items but not their widgets. takeAt() returns null on an empty list,
    // which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

void FlowLayout::insertWidget(int index, QWidget* widget) {
    // addWidget() takes care of the parent and appends the item through addItem(); only then can
    // it be moved to its place. An index outside the list leaves the widget last.
    addWidget(widget);
    const int at = indexOf(widget);
    if (at >= 0 && at != index && index >= 0 && index < items_.size())
        items_.move(at, index);
    invalidate();
}

int FlowLayout::horizontalSpacing() const {
    return hSpace_ >= 0 ? hSpace_ : smartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int FlowLayout::verticalSpacing() const {
    return vSpace_ >= 0 ? vSpace_ : smartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

int FlowLayout::count() const { return static_cast<int>(items_.size()); }

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }

bool FlowLayout::hasHeightForWidth() const { return true; }

// The height passed in is 0 because doLayout() never reads it.
int FlowLayout::heightForWidth(int width) const { return doLayout(QRect(0, 0, width, 0), true); }

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

QSize FlowLayout::sizeHint() const { return minimumSize(); }

QSize FlowLayout::minimumSize() const {
    // Large enough for the widest and the highest item, since lines can wrap down to one item
    // each.
    QSize size;
    for (const QLayoutItem* item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

int FlowLayout::doLayout(const QRect& rect, bool testOnly) const {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    getContentsMargins(&left, &top, &right, &bottom);
    const QRect area = rect.adjusted(left, top, -right, -bottom);
    if (items_.isEmpty())
        return top + bottom;
    int x = area.x();
    int y = rect.y() + top;
    int lineHeight = 0;
    for (QLayoutItem* item : items_) {
        const QWidget* widget = item->widget();
        int spaceX = horizontalSpacing();
        if (spaceX == -1 && widget)
            spaceX = widget->style()->layoutSpacing(QSizePolicy::PushButton,
                                                    QSizePolicy::PushButton, Qt::Horizontal);
        int spaceY = verticalSpacing();
        if (spaceY == -1 && widget)
            spaceY = widget->style()->layoutSpacing(QSizePolicy::PushButton,
                                                    QSizePolicy::PushButton, Qt::Vertical);
        // Spacers have no widget to ask; they get no gap.
        spaceX = std::max(spaceX, 0);
        spaceY = std::max(spaceY, 0);
        const QSize hint = item->sizeHint();
        int end = x + hint.width();
        // With 100 pixels, gaps of 5, no margins and three items of 40 x 20, the third would end
        // at 130, so it moves to y = 25 and the total height is 45. The test of lineHeight keeps
        // an item wider than the area from leaving an empty line before it.
        if (end > area.right() && lineHeight > 0) {
            x = area.x();
            y += lineHeight + spaceY;
            end = x + hint.width();
            lineHeight = 0;
        }
        if (!testOnly)
            item->setGeometry(QRect(QPoint(x, y), hint));
        lineHeight = std::max(lineHeight, hint.height());
        x = end + spaceX;
    }
    // Taking off rect.y() turns the position into a height, whatever the origin of the rectangle.
    return y + lineHeight + bottom - rect.y();
}

int FlowLayout::smartSpacing(QStyle::PixelMetric pm) const {
    QObject* owner = parent();
    // -1 means that no gap is known yet; doLayout() then asks the item's own widget.
    if (!owner)
        return -1;
    if (owner->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(owner);
        return widget->style()->pixelMetric(pm, nullptr, widget);
    }
    // The parent of a layout is either a widget or another layout, which makes this cast valid; a
    // nested layout takes over the spacing of the outer one.
    return static_cast<QLayout*>(owner)->spacing();
}

} // namespace tessarine
