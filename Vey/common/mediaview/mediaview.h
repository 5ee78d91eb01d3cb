#pragma once
// The MEDIA page of the main window: the server's files beside the media collections, in one
// Qt Quick scene on the application's QML engine.
#include "common/widgets/zvframe.h"

class QQuickWidget;

namespace tessarine {

class MediaViewPrivate;

class VEY_EXPORT MediaView : public ZvFrame {
    Q_OBJECT
public:
    explicit MediaView(QWidget* parent = nullptr);
    ~MediaView() override;

    QQuickWidget* quickWidget() const;

public Q_SLOTS:
    // Shows that collection's slots; nothing happens when it does not exist.
    void selectCollection(int collectionNumber);

private:
    MediaViewPrivate* d;
};

} // namespace tessarine
