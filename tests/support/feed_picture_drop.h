#pragma once
// A drop on a feed's picture, as the window system delivers one: the drag enters, then drops,
// at the same point. Takes the mime data, as a drag does.
#include "common/player/feedwidget.h"
#include "common/player/playbackpreview.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtGui/QDropEvent>

#include <memory>

namespace tessarine::testing {

inline void dropOnFeedPicture(FeedWidget& widget, QMimeData* data) {
    const std::unique_ptr<QMimeData> owned(data);
    PlaybackPreview* picture = widget.preview();
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &drop);
}

} // namespace tessarine::testing
