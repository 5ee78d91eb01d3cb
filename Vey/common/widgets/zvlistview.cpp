/*
 * Adds text size, a row count signal and its own drag start to a list view. A press records its
 * position and index and arms the drag if the model has drag text for the item; later moves read
 * that state and emit dragStarted() at most once before the next press. setModel() ties the row
 * count signal to whichever model is current.
 */
#include "common/widgets/zvlistview.h"

#include "common/config/configuration.h"
#include "common/widgets/textsize.h"
#include "common/widgets/zvscrollbar.h"

#include <QtCore/QDebug>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyledItemDelegate>

#include <cmath>

namespace tessarine {

ZvListView::ZvListView(QWidget* parent)
    : QListView(parent), horizontalBar_(nullptr), verticalBar_(nullptr) {
    setTextSize(configuredFontSize());
    if (Configuration* configuration = sessionConfiguration())
        connect(configuration, &Configuration::optionChanged, this, &ZvListView::onStyleChange);
    horizontalBar_ = new ZvScrollBar(this);
    verticalBar_ = new ZvScrollBar(this);
    setHorizontalScrollBar(horizontalBar_);
    setVerticalScrollBar(verticalBar_);
}

void ZvListView::setTextSize(const FontSize& size) {
    const QString name = fontSizeName(size);
    if (!name.isEmpty())
        setPropertyAndRepolish(this, "fontsize", name);
}

void ZvListView::onStyleChange(ConfigurationOption opt, const QVariant& value) {
    if (opt == TEXT_SIZE)
        setTextSize(fontSizeFromVariant(value));
}

// Counts top-level rows only; a view without a model has 0.
qsizetype ZvListView::rowCount() const { return model() ? model()->rowCount(QModelIndex()) : 0; }

void ZvListView::setModel(QAbstractItemModel* newModel) {
    QAbstractItemModel* old = model();
    if (old)
        disconnect(old, nullptr, this, nullptr);
    if (!newModel) {
        QListView::setModel(nullptr);
        // Going from no model to none leaves the count at 0, so nothing is reported.
        if (old)
            emit rowCountChanged();
        return;
    }
    connect(newModel, &QAbstractItemModel::rowsInserted, this, &ZvListView::rowCountChanged);
    connect(newModel, &QAbstractItemModel::rowsRemoved, this, &ZvListView::rowCountChanged);
    QListView::setModel(newModel);
    emit rowCountChanged();
}

// Works the place out from the delegate's size instead of asking the view's layout. With a
// viewport 300 wide, items of 100 by 40 and no scrolling, there are 3 to a row, so row 7 lands at
// x 100 (7 % 3 = 1) and y 80 (7 / 3 = 2).
QRect ZvListView::getIndexRect(const QModelIndex& index) const {
    if (!index.isValid())
        return {};
    auto* delegate = qobject_cast<QStyledItemDelegate*>(itemDelegate());
    if (!delegate) {
        qWarning() << "Works only with styleditemdelegates";
        return {};
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QSize size = delegate->sizeHint(option, index);
    // The width is a divisor below, so a zero must not get past this point.
    if (size.width() == 0 || size.height() == 0) {
        qWarning() << "Invalid delegate dimensions";
        return {};
    }
    // At least 1, since perRow divides the row: a viewport 40 wide with items of 100 would round
    // to 0.
    const int perRow = std::max(
        1, static_cast<int>(std::lround(static_cast<double>(viewport()->width()) / size.width())));
    const int row = index.row();
    // Taking off the scroll offsets gives viewport coordinates, which are negative for items
    // scrolled off to the left or top.
    const int x = size.width() * (row % perRow) - horizontalOffset();
    const int y = size.height() * (row / perRow) - verticalOffset();
    return QRect(QPoint(x, y), size);
}

void ZvListView::mousePressEvent(QMouseEvent* event) {
    // Disarmed first, so a press on empty space or on an item without drag text leaves nothing
    // armed from an earlier one.
    dragArmed_ = false;
    pressPosition_ = event->position().toPoint();
    pressedIndex_ = indexAt(pressPosition_);
    QListView::mousePressEvent(event);
    // The index is persistent, so it still names the same item, or is invalid, if handling the
    // press changed the rows. Text of spaces alone does not arm a drag.
    if (pressedIndex_.isValid() && model())
        dragArmed_ = !model()->data(pressedIndex_, kDragTextRole).toString().trimmed().isEmpty();
}

void ZvListView::mouseMoveEvent(QMouseEvent* event) {
    // The view's own move handling is left out: no rubber band, no drag selection.
    if (!dragArmed_ || !(event->buttons() & Qt::LeftButton))
        return;
    // The distance is the sum of both axes: with a start distance of 10, a move of 6 across and 5
    // down makes 11 and starts the drag.
    if ((event->position().toPoint() - pressPosition_).manhattanLength() <
        QApplication::startDragDistance())
        return;
    // One drag start per press: a receiver that starts a drag for each signal would queue more.
    dragArmed_ = false;
    // The signal takes a reference that can be written to, so receivers get a local copy and
    // pressedIndex_ stays as it was.
    QModelIndex index = pressedIndex_;
    emit dragStarted(index);
}

} // namespace tessarine
