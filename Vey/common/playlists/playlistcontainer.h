#pragma once
// The framed table that shows one playlist: the playlist view with its painted header and row
// delegate, configured for the feeds it serves, with the playlist columns in their fixed order.
#include "common/widgets/zvframe.h"
#include "util/playbackviewmode.h"

#include <QtCore/QModelIndex>
#include <QtCore/QSet>

class QAbstractItemModel;
class QItemSelectionModel;

namespace tessarine {

class ColumnFitter;
class PlaylistDelegate;
class PlaylistHeader;
class PlaylistView;

class VEY_EXPORT PlaylistContainer : public ZvFrame {
    Q_OBJECT
public:
    PlaylistContainer(QSet<PlaybackViewMode> modes, bool editable, QWidget* parent);

    PlaylistView* list() const;
    PlaylistHeader* header() const;
    void setModel(QAbstractItemModel* model);
    void setSelectionModel(QItemSelectionModel* selectionModel);
    // The view is named after the container with "-playlist" appended.
    void setObjectNames(const QString& name);
    void updateHeaders();
    // Tall enough for every row and the header, so that a row of the playlists tab fits it.
    QSize sizeHint() const override;

Q_SIGNALS:
    void entryDoubleClick(QModelIndex index);
    void entryDragStarted(QModelIndex index);

public Q_SLOTS:
    void handleEntryDoubleClick(QModelIndex index);
    void handleDragStarted(QModelIndex index);

private:
    PlaylistView* view_ = nullptr;
    PlaylistHeader* header_ = nullptr;
    PlaylistDelegate* delegate_ = nullptr;
    ColumnFitter* fitter_ = nullptr;
};

} // namespace tessarine
