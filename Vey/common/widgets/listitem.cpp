/*
 * Paints a close button at the right of the row under the mouse and turns a mouse release inside
 * that area into itemDeleted() with the row's display text. Removing the entry is left to the
 * receiver of the signal. paint() and editorEvent() each work out the button's place from
 * option.rect and buttonSize_, so a change to the geometry must be made in both.
 */
#include "common/widgets/listitem.h"

#include <QtGui/QIcon>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>

namespace tessarine {

ListItem::ListItem(QWidget* parent)
    : QStyledItemDelegate(parent), closeButton_(std::make_unique<QPushButton>()) {
    closeButton_->setObjectName(QStringLiteral("listDeleteButton"));
}

ListItem::~ListItem() = default;

void ListItem::paint(QPainter* painter, const QStyleOptionViewItem& option,
                     const QModelIndex& index) const {
    if (option.state & QStyle::State_MouseOver) {
        QStyleOptionButton button;
        button.initFrom(closeButton_.get());
        const QRect row = option.rect;
        // QRect::right() is the last pixel column: with right() at 199 and a 16-pixel button,
        // columns 182 to 197 are covered.
        button.rect = QRect(QPoint(row.right() - buttonSize_.width() - 1, row.top()),
                            QPoint(row.right() - 2, row.top() + buttonSize_.height() - 1));
        button.icon = QIcon(QStringLiteral(":/icons/close.svg"));
        button.iconSize = QSize(10, 10);
        button.state = QStyle::State_Enabled;
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
    }
    // The base class paints second, so whatever it draws lies over the button.
    QStyledItemDelegate::paint(painter, option, index);
}

QSize ListItem::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return QSize(124, 18);
}

bool ListItem::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                           const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const QPointF position = static_cast<QMouseEvent*>(event)->position();
    const int x = static_cast<int>(position.x());
    const int y = static_cast<int>(position.y());
    const QRect row = option.rect;
    const int right = row.right();
    const int top = row.top();
    // The bounds are exclusive: in the same row, columns 183 to 197 count as a hit.
    if (right - buttonSize_.width() - 1 < x && x < right - 1 && top < y &&
        y < top + buttonSize_.height()) {
        emit itemDeleted(index.data(Qt::DisplayRole).toString());
        return true;
    }
    return false;
}

} // namespace tessarine
