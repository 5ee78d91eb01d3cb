#pragma once
// The single-media page of the preview playlist panel: the QML scene "MediaSlotPanel" of the
// ZvCommon module on the one QML engine, showing the chosen media item's properties and
// adjusting a slot's colour, geometry and volume.
#include "common/vey_export.h"

#include <QtQuickWidgets/QQuickWidget>

namespace tessarine {

class MediaSlotPanelPrivate;

class VEY_EXPORT MediaSlotPanel : public QQuickWidget {
    Q_OBJECT
public:
    explicit MediaSlotPanel(QWidget* parent = nullptr);
    ~MediaSlotPanel() override;

private:
    MediaSlotPanelPrivate* d;
};

} // namespace tessarine
