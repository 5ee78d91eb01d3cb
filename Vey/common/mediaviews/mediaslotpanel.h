#pragma once
// The single-media page of the preview playlist panel: the QML scene "MediaSlotPanel" of the
// ZvCommon module on the one QML engine, showing the chosen media item's properties and
// adjusting a slot's colour, geometry and volume. The scene is made when the page is first shown.
#include "common/vey_export.h"

#include <QtQuickWidgets/QQuickWidget>

namespace tessarine {

class GUIFeed;
class MediaPropertiesModel;
class MediaSlotPanelPrivate;

class VEY_EXPORT MediaSlotPanel : public QQuickWidget {
    Q_OBJECT
public:
    explicit MediaSlotPanel(QWidget* parent = nullptr);
    ~MediaSlotPanel() override;

    // The panel describes the media on that feed. The program's own description follows the
    // first player's preview; any other player's preview gets one of its own, so that its page
    // never shows the first player's media. Null goes back to the program's own.
    void setFeed(GUIFeed* feed);
    // What the page shows now; null without a QML engine.
    MediaPropertiesModel* propertiesModel() const;

protected:
    // The scene is made when the panel is first shown; until then rootObject() is null.
    void showEvent(QShowEvent* event) override;

private:
    MediaSlotPanelPrivate* d;
};

} // namespace tessarine
