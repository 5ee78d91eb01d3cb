#pragma once
// The grid presentation of one collection's slots: an icon-mode list of tiles that wraps to the
// grid's width, passing on direct play, context menu requests and drag starts.
#include "common/vey_export.h"
#include "common/widgets/zvframe.h"

#include <QtCore/QModelIndex>

class QAbstractItemModel;
class QItemSelectionModel;

namespace tessarine {

class MediaGridDelegate;
class ZvListView;

class VEY_EXPORT MediaGrid : public ZvFrame {
    Q_OBJECT
public:
    explicit MediaGrid(QWidget* parent = nullptr);

    // Shows the model's first collection.
    void setModel(QAbstractItemModel* model);
    // Shows the slots under the index.
    void setRoot(const QModelIndex& index);
    void setSelectionModel(QItemSelectionModel* selectionModel);
    // The inner view takes the name.
    void setObjectNames(const QString& name);

    ZvListView* view() const { return view_; }
    MediaGridDelegate* delegate() const { return delegate_; }

Q_SIGNALS:
    void mediaDirectPlay(QModelIndex index);
    void contextMenu();
    void handleDragStarted(QRect& visualRect);

public Q_SLOTS:
    void entryDragStarted(QModelIndex& index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ZvListView* view_;
    MediaGridDelegate* delegate_;
};

} // namespace tessarine
