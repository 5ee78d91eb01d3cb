#pragma once
// The transport bar of a feed: a track with a playhead at the playback position, in and out
// markers bounding what plays, a fill between them and bands for the in and out transitions.
// Clicks and drags on the track seek, the markers are dragged, and the focused part moves by
// 0.1 with the arrow keys, 1 with Shift and 10 with Alt. The owner feeds back duration,
// outpoint, inpoint and position, in that order, since each point is clamped to the others.
#include "common/config/configurationoption.h"
#include "common/vey_export.h"

#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

namespace tessarine {

class SeekSliderHandle;
class SeekSliderMarker;

class VEY_EXPORT SeekSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGrooveMargin = 6;

    explicit SeekSlider(QWidget* parent = nullptr);

    int timecodeToPixelPos(double timecode) const;
    int durationPercentToPixelPos(double fraction) const;
    double pixelPosToTimecode(double x) const;

    void setPositionInternal(double timecode);
    void setInpointInternal(double timecode);
    void setOutpointInternal(double timecode);
    void moveInpoint();
    void moveOutpoint();
    void movePlayhead();
    void startPlayheadDrag(double timecode);
    void endPlayheadDrag();

    // Hides the playhead and stops seeking input; the widget itself stays enabled.
    void setEnabled(bool enabled);
    void setSeekBarEnabled(bool enabled);
    void setInpointOutpointEnabled(bool enabled);
    void setInpointOutpointHidden(bool hidden);
    void setDrawGrooveFill(bool draw);
    void setPlayheadFixed(bool fixed);
    void setScale();
    void setObjectNames(const QString& name);
    void updateMarkerSweetSpots();
    void updateCursor(QPointF point);

    double position() const;
    double inpoint() const;
    double outpoint() const;
    double duration() const;
    double inTransition() const;
    double outTransition() const;
    bool isPlayheadDragging() const;
    SeekSliderHandle* playhead() const;
    SeekSliderMarker* inMarker() const;
    SeekSliderMarker* outMarker() const;

    QSize sizeHint() const override;

public Q_SLOTS:
    void setInpoint(double timecode);
    void setOutpoint(double timecode);
    void setPosition(double timecode);
    void setDuration(double timecode);
    void setMarkerColor(const QColor& color);
    void setInTransition(double duration);
    void setOutTransition(double duration);
    void handleInpointChange();
    void handleOutpointChange();
    void handleInpointSetting();
    void handleOutpointSetting();

Q_SIGNALS:
    void seekPosition(double timecode);
    void seekStarting();
    void seekEnding();
    void inpointSet(double timecode);
    void outpointSet(double timecode);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private Q_SLOTS:
    void onStyleChange(tessarine::ConfigurationOption opt, const QVariant& value);

private:
    void placeInMarker();
    void placeOutMarker();
    // Starts a playhead drag that follows a marker pushing the playhead.
    void followMarker(double timecode);

    SeekSliderHandle* playhead_;
    SeekSliderMarker* inMarker_;
    SeekSliderMarker* outMarker_;
    QColor markerColor_{Qt::white};
    bool inpointDragging_ = false;
    bool outpointDragging_ = false;
    bool playheadDragging_ = false;
    bool enabled_ = true;
    bool inOutEnabled_ = true;
    bool drawGrooveFill_ = true;
    double inpoint_ = 0;
    double outpoint_ = 0;
    double position_ = 0;
    double duration_ = 0;
    double inTransition_ = 0;
    double outTransition_ = 0;
    double requestedPosition_ = 0;
    int grooveStart_ = kGrooveMargin;
    int grooveEnd_ = 0;
    int inpointPixel_ = kGrooveMargin;
    int outpointPixel_ = kGrooveMargin;
    int playheadPixel_ = kGrooveMargin;
    int grooveHeight_ = 2;
    int fillHeight_ = 4;
    int transitionHeight_ = 6;
    bool playheadFixed_ = false;
};

} // namespace tessarine
