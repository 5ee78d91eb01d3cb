#pragma once
// The media table's view: never scrolls by itself, follows the text size with its column and
// row sizes, and reports a drag of a slot that has a state (one per press) instead of extending
// the selection while the pointer moves.
#include "common/widgets/zvtableview.h"

#include <QtCore/QPersistentModelIndex>
#include <QtCore/QPoint>

namespace tessarine {

class VEY_EXPORT MediaListView : public ZvTableView {
    Q_OBJECT
public:
    explicit MediaListView(QWidget* parent = nullptr);

    // Column 0 of each selected row; empty without a selection model.
    QModelIndexList selectedRows() const;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void setTextSize(const FontSize& size) override;

Q_SIGNALS:
    void openContextMenu();
    void dragStarted(QModelIndex& index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPoint pressPosition_;
    QPersistentModelIndex pressedIndex_;
    bool dragAllowed_ = false;
};

} // namespace tessarine
