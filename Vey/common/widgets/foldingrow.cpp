/*
 * Switches a box layout between a row and a column. Each resize compares the width with what the
 * visible items need side by side, and a change of state sets direction and gap and reports the
 * new geometry. The two width measures are static and also work on other box layouts.
 */
#include "common/widgets/foldingrow.h"

#include <QtWidgets/QBoxLayout>

#include <algorithm>

namespace tessarine {

FoldingRow::FoldingRow(QWidget* parent) : QWidget(parent) {
    layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(sideBySideSpacing_);
}

void FoldingRow::addWidget(QWidget* widget, int stretch) { layout_->addWidget(widget, stretch); }

void FoldingRow::addStretch() {
    // Wide side by side and of no height once folded: the layout sets no gap around it.
    layout_->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

void FoldingRow::setSpacing(int sideBySide, int stacked) {
    sideBySideSpacing_ = sideBySide;
    stackedSpacing_ = stacked;
    // Only the gap of the present direction is applied; the other waits for the next fold.
    layout_->setSpacing(folded_ ? stackedSpacing_ : sideBySideSpacing_);
}

namespace {

int widthOf(const QLayoutItem* item, bool whole) {
    // A size hint may be smaller than the minimum size, which the layout would enforce anyway.
    return whole ? std::max(item->sizeHint().width(), item->minimumSize().width())
                 : item->minimumSize().width();
}

} // namespace

int FoldingRow::sideBySideWidth(const QBoxLayout* layout, int spacing, bool whole) {
    int width = 0;
    int groups = 0;
    for (int i = 0; i < layout->count(); ++i) {
        const QLayoutItem* item = layout->itemAt(i);
        // Hidden widgets and spacers count as empty: they add neither width nor a gap.
        if (item->isEmpty())
            continue;
        width += widthOf(item, whole);
        ++groups;
    }
    const QMargins margins = layout->contentsMargins();
    // Groups of 100, 120 and 80 with a spacing of 6 need 312 plus margins. Without any group the
    // gap count stays at 0 instead of becoming -1.
    return width + spacing * std::max(0, groups - 1) + margins.left() + margins.right();
}

int FoldingRow::stackedWidth(const QBoxLayout* layout, bool whole) {
    int widest = 0;
    for (int i = 0; i < layout->count(); ++i)
        if (const QLayoutItem* item = layout->itemAt(i); !item->isEmpty())
            widest = std::max(widest, widthOf(item, whole));
    const QMargins margins = layout->contentsMargins();
    return widest + margins.left() + margins.right();
}

QSize FoldingRow::minimumSizeHint() const {
    // As high as its groups want: a text squeezed lower is cut.
    return {stackedWidth(layout_), QWidget::sizeHint().height()};
}

void FoldingRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Measures with the side-by-side spacing even while folded, so folding and unfolding happen at
    // the same width.
    setFolded(width() < sideBySideWidth(layout_, sideBySideSpacing_));
}

void FoldingRow::setFolded(bool folded) {
    // Most resizes change nothing here; returning early spares a new layout pass each time.
    if (folded == folded_)
        return;
    folded_ = folded;
    layout_->setDirection(folded ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    layout_->setSpacing(folded ? stackedSpacing_ : sideBySideSpacing_);
    // Folded, the row is higher: the panel gives it the room.
    updateGeometry();
}

} // namespace tessarine

#include "moc_foldingrow.cpp"
