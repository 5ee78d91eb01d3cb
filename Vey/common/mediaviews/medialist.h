#pragma once
// The table presentation of one collection's slots: a media table view with its painted header
// and row delegate, passing on direct play, context menu requests and drag starts.
#include "common/vey_export.h"
#include "common/widgets/zvframe.h"

#include <QtCore/QModelIndex>
#include <QtWidgets/QAbstractItemView>

class QAbstractItemModel;
class QItemSelectionModel;

namespace tessarine {

class ColumnFitter;
class MediaLibraryListDelegate;
class MediaListHeader;
class MediaListView;

class VEY_EXPORT MediaList : public ZvFrame {
    Q_OBJECT
public:
    explicit MediaList(QWidget* parent = nullptr);

    // The view takes the name, its header the name with "-header".
    void setObjectNames(const QString& name);
    // Shows the model's first collection.
    void setModel(QAbstractItemModel* model);
    // Shows the slots under the index.
    void setRoot(const QModelIndex& index);
    QModelIndex getRoot() const;
    void setSelectionModel(QItemSelectionModel* selectionModel);
    void setSelectionMode(QAbstractItemView::SelectionMode mode);

    MediaListView* view() const { return view_; }

Q_SIGNALS:
    void mediaDirectPlay(QModelIndex index);
    void contextMenu();
    void handleDragStarted(QRect& visualRect);

public Q_SLOTS:
    void entryDragStarted(QModelIndex& index);

private:
    MediaListView* view_;
    MediaListHeader* header_;
    MediaLibraryListDelegate* delegate_;
    ColumnFitter* fitter_;
};

} // namespace tessarine
