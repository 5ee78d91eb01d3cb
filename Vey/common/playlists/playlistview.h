#pragma once
// The table of one playlist: starts drags of its rows without extending the selection, keeps
// the drop-target state that the row delegate draws, paints a placeholder when empty, never
// scrolls by itself and restores a sensible selection after entries come or go.
#include "common/widgets/zvtableview.h"

#ifndef Q_MOC_RUN
#include "glimvane/media/entry_address.h"
#endif

#include <QtCore/QList>
#include <QtCore/QModelIndex>
#include <QtCore/QPoint>

namespace tessarine {

// 1 scrolls down one step, -1 up; other values do nothing.
enum class ScrollDirection : int { Up = -1, Down = 1 };

class VEY_EXPORT PlaylistView : public ZvTableView {
    Q_OBJECT
public:
    explicit PlaylistView(QWidget* parent = nullptr);

    // Column 0 of the selected rows; empty without a selection model.
    QModelIndexList selectedRows() const;

    bool isDragSource() const;
    void setDragSource(bool dragSource);
    bool isDragTarget(const QModelIndex& index) const;
    int dragTarget() const;
    void setDragTarget(int row);
    bool isReplaceTarget() const;
    void setReplaceTarget(bool replace);

    void setPlaceholderText(const QString& text);
    QString placeholderText() const;
    int placeholderPointSize() const;

    void setTextSize(const FontSize& size) override;

    // Column 0 of the row holding the largest address below the given one; row 0 when none.
    QModelIndex findPrecedingEntry(EntryAddress address) const;

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

Q_SIGNALS:
    void dragStarted(QModelIndex index);
    void openContextMenu();

public Q_SLOTS:
    void handleScrollPositionChanged(tessarine::ScrollDirection direction);
    void updateSelection(unsigned int playlistIndex,
                         const QList<tessarine::EntryAddress>& entryAddresses) const;

protected:
    // A change of a few rows repaints those rows, not the whole viewport.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    int placeholderPointSize_ = 14;
    QPoint pressPosition_;
    QPersistentModelIndex pressedIndex_;
    bool dragSource_ = false;
    int dragTarget_ = -1;
    bool replaceTarget_ = false;
    QString placeholderText_;
};

} // namespace tessarine

Q_DECLARE_METATYPE(tessarine::ScrollDirection)
