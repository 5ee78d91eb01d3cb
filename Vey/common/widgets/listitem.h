#pragma once
// An item delegate that draws a small close button on the row under the mouse and reports a
// release on it as a request to delete that row's text.
#include "common/vey_export.h"

#include <QtCore/QSize>
#include <QtWidgets/QStyledItemDelegate>

#include <memory>

class QPushButton;

namespace tessarine {

class VEY_EXPORT ListItem : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ListItem(QWidget* parent = nullptr);
    ~ListItem() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

Q_SIGNALS:
    void itemDeleted(QString name);

private:
    // Never shown: it lends its palette, font and direction to the painted button.
    std::unique_ptr<QPushButton> closeButton_;
    QSize buttonSize_{16, 16};
};

} // namespace tessarine
