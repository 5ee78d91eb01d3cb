#pragma once
// Paints the rows of a playlist table (entry number, end action, transition, media, duration,
// state icon, thumbnail, size) with the colours of the feeds that play them, selection borders
// and drop indicators, and edits the end action, the transition type and the transition
// duration in place, writing an edit to every selected row of the column.
#include "common/mediaviews/medialistdelegate.h"
#include "util/playbackviewmode.h"

#include <QtCore/QSet>

namespace tessarine {

class PlaylistView;

class VEY_EXPORT PlaylistDelegate : public MediaListDelegate {
    Q_OBJECT
public:
    PlaylistDelegate(QSet<PlaybackViewMode> modes, QObject* parent = nullptr);

    // Editors and drop-down arrows only while editable.
    void setIsEditable(bool editable);
    bool isEditable() const { return editable_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void drawBorders(QPainter* painter, const QStyleOptionViewItem& option,
                     const QModelIndex& index, const QColor& color) const override;

    // Writes the value with the edit role to every selected row of the column of the parent
    // playlist view, as one edit of them all when the model is a playlist editor model;
    // nothing without a view.
    void setSelectedData(QAbstractItemModel* model, const QVariant& value, int column) const;

Q_SIGNALS:
    void transitionChanged(const QModelIndex& index, bool isDirectCut);

public Q_SLOTS:
    // A drop-down's choice is written and the drop-down closed; a duration edit is written
    // once, when it ends (Return, the focus leaving it, or the view closing it).
    void commitEditor();
    void hideEditor();

private:
    PlaylistView* view() const;
    void drawBackground(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const;
    void drawCellLines(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const;
    void drawDropdownArrow(QPainter* painter, const QStyleOptionViewItem& option) const;
    QPixmap getMediaPixmap(const QModelIndex& index) const;
    void drawInUseBorders(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const;
    void drawDragAndDropTarget(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const;
    QString durationText(const QModelIndex& index) const;

    QSet<PlaybackViewMode> modes_;
    bool editable_ = false;
};

} // namespace tessarine
