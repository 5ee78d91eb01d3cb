/*
 * A timeline with a playhead and two range markers as child widgets over a painted groove. The
 * times are the real state; pixel positions are derived from them by timecodeToPixelPos() and
 * cached for painting and placing. Mouse input goes the other way through pixelPosToTimecode().
 * Setters called by the owner emit nothing, while mouse and key input reports through signals.
 * During a drag the owner's value for the dragged part is ignored or, for the playhead, held back
 * until the drag ends. The duration has to be set before the points that are limited by it.
 */
#include "common/widgets/seekslider.h"

#include "common/config/configuration.h"
#include "common/widgets/seekslidermarkers.h"
#include "common/widgets/textsize.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace tessarine {

namespace {

// Pixel sizes for one text size. The table in setScale() fills the members by position, so their
// order matters.
struct SeekSliderScale {
    int height;
    QSize marker;
    QSize playhead;
    int groove;
    int fill;
    int transition;
};

// Cuts the fraction off instead of rounding, so that (10.7, 3.2) stays in pixel (10, 3).
QPoint truncatedSeekPoint(const QPointF& point) {
    return QPoint(static_cast<int>(point.x()), static_cast<int>(point.y()));
}

} // namespace

SeekSlider::SeekSlider(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grooveEnd_ = width() - kGrooveMargin;
    inMarker_ = new SeekSliderMarker(QStringLiteral(":/icons/mc_set_inpoint.svg"), 0.4, this);
    playhead_ = new SeekSliderHandle(this);
    outMarker_ = new SeekSliderMarker(QStringLiteral(":/icons/mc_set_outpoint.svg"), 0.6, this);
    // The playhead lies above both markers at rest. A marker drag changes this order and
    // mouseReleaseEvent() restores it.
    inMarker_->stackUnder(playhead_);
    outMarker_->stackUnder(playhead_);
    setMouseTracking(true);
    setSeekBarEnabled(true);
    playhead_->setVisible(true);
    repaint();
    inMarker_->setFocusPolicy(Qt::StrongFocus);
    outMarker_->setFocusPolicy(Qt::StrongFocus);
    repaint();
    setMarkerColor(QColor(0x00FF7F));
    if (Configuration* configuration = sessionConfiguration())
        connect(configuration, &Configuration::optionChanged, this, &SeekSlider::onStyleChange);
    // Needs the three child widgets, which it resizes.
    setScale();
}

// Maps a time to the groove between the two margins: with a duration of 100, timecode 25 lies a
// quarter of the way along. The result is not limited, so a time beyond the duration lies right of
// the groove. A zero duration puts everything at the left end instead of dividing by it.
int SeekSlider::timecodeToPixelPos(double timecode) const {
    if (duration_ == 0)
        return kGrooveMargin;
    return static_cast<int>(std::fma(timecode / duration_, width() - 2 * kGrooveMargin, kGrooveMargin));
}

int SeekSlider::durationPercentToPixelPos(double fraction) const {
    // Unlike a timecode, the fraction is limited: 1.5 gives the right end.
    return static_cast<int>(std::clamp(fraction, 0.0, 1.0) * (width() - 2 * kGrooveMargin) +
                            kGrooveMargin);
}

// The inverse mapping, limited to the groove: left of it gives 0, right of it the duration. With a
// groove 200 pixels wide and a duration of 50, a point 40 pixels in gives 10.
double SeekSlider::pixelPosToTimecode(double x) const {
    const int w = width();
    if (x < kGrooveMargin || w == 0)
        return 0;
    if (x > w - kGrooveMargin)
        return duration_;
    return (x - kGrooveMargin) / (w - 2 * kGrooveMargin) * duration_;
}

// Stores the length only. Positions already placed keep their pixels until they are set again or
// the widget is resized.
void SeekSlider::setDuration(double timecode) { duration_ = timecode > 0 ? timecode : 0; }

void SeekSlider::setPosition(double timecode) {
    if (playheadFixed_)
        return;
    if (playheadDragging_) {
        // The user holds the playhead, so the owner's value waits for endPlayheadDrag().
        requestedPosition_ = timecode;
        return;
    }
    setPositionInternal(timecode);
}

void SeekSlider::setPositionInternal(double timecode) {
    // The playhead stays within the range: with points 10 and 20, a request for 25 gives 20.
    position_ = timecode < inpoint_ ? inpoint_ : timecode > outpoint_ ? outpoint_ : timecode;
    // Kept equal, so that a drag during which the owner reports nothing ends where the playhead
    // was dropped.
    requestedPosition_ = position_;
    playheadPixel_ = timecodeToPixelPos(position_);
    movePlayhead();
}

void SeekSlider::placeInMarker() {
    inpointPixel_ = timecodeToPixelPos(inpoint_);
    inMarker_->move(inpointPixel_ - inMarker_->markerOffset(), 0);
}

void SeekSlider::placeOutMarker() {
    outpointPixel_ = timecodeToPixelPos(outpoint_);
    outMarker_->move(outpointPixel_ - outMarker_->markerOffset(), 0);
}

void SeekSlider::setInpoint(double timecode) {
    if (!inpointDragging_)
        setInpointInternal(timecode);
}

void SeekSlider::setInpointInternal(double timecode) {
    inpoint_ = timecode > outpoint_ ? outpoint_ : std::max(timecode, 0.0);
    placeInMarker();
    update();
}

void SeekSlider::setOutpoint(double timecode) {
    if (!outpointDragging_)
        setOutpointInternal(timecode);
}

// Each point is limited by the other, so the order of calls matters when a range moves. From 50 to
// 60 down to 10 to 20, the in point must go first, or 20 would be raised to 50. For a move to
// later times the out point goes first.
void SeekSlider::setOutpointInternal(double timecode) {
    outpoint_ = timecode < inpoint_ ? inpoint_ : std::min(timecode, duration_);
    placeOutMarker();
    update();
}

// Uses the cached pixel, whereas placeInMarker() derives it anew from the time.
void SeekSlider::moveInpoint() {
    inMarker_->move(inpointPixel_ - inMarker_->markerOffset(), 0);
    update();
}

void SeekSlider::moveOutpoint() {
    outMarker_->move(outpointPixel_ - outMarker_->markerOffset(), 0);
    update();
}

void SeekSlider::setInTransition(double duration) {
    // A negative length is ignored and the old one kept; one longer than the duration is cut to
    // it.
    if (duration < 0)
        return;
    inTransition_ = std::min(duration, duration_);
    update();
}

void SeekSlider::setOutTransition(double duration) {
    if (duration < 0)
        return;
    outTransition_ = std::min(duration, duration_);
    update();
}

void SeekSlider::setMarkerColor(const QColor& color) {
    markerColor_ = color;
    inMarker_->setMarkerColor(markerColor_);
    outMarker_->setMarkerColor(markerColor_);
}

// Takes the playhead's position as the in point but does not move that point back: in point 10 and
// position 30 give 30. The marker itself is not placed here; that happens with setInpoint() or the
// next resize.
void SeekSlider::handleInpointSetting() {
    inpoint_ = std::max(position_, inpoint_);
    emit inpointSet(inpoint_);
}

void SeekSlider::handleOutpointSetting() {
    outpoint_ = std::min(outpoint_, position_);
    emit outpointSet(outpoint_);
}

void SeekSlider::handleInpointChange() { emit inpointSet(inpoint_); }

void SeekSlider::handleOutpointChange() { emit outpointSet(outpoint_); }

// Sets a flag of this class, not the state of the widget. While it is off, press, move and key
// input is ignored and only the groove is painted.
void SeekSlider::setEnabled(bool enabled) {
    enabled_ = enabled;
    playhead_->setVisible(enabled);
    repaint();
}

void SeekSlider::setSeekBarEnabled(bool enabled) { playhead_->setEnabled(enabled); }

void SeekSlider::setInpointOutpointEnabled(bool enabled) {
    inOutEnabled_ = enabled;
    const Qt::FocusPolicy policy = enabled ? Qt::StrongFocus : Qt::NoFocus;
    inMarker_->setFocusPolicy(policy);
    outMarker_->setFocusPolicy(policy);
    repaint();
}

void SeekSlider::setInpointOutpointHidden(bool hidden) {
    inMarker_->setHidden(hidden);
    outMarker_->setHidden(hidden);
    repaint();
}

void SeekSlider::setDrawGrooveFill(bool draw) {
    drawGrooveFill_ = draw;
    repaint();
}

// A fixed playhead is pinned to the right end and setPosition() is ignored; the stored position is
// kept for when it is released.
void SeekSlider::setPlayheadFixed(bool fixed) {
    playheadFixed_ = fixed;
    movePlayhead();
}

void SeekSlider::movePlayhead() {
    const int x = (playheadFixed_ ? width() - kGrooveMargin : playheadPixel_) - playhead_->width() / 2;
    playhead_->move(x, 0);
    update();
}

void SeekSlider::startPlayheadDrag(double timecode) {
    if (playheadDragging_ || playheadFixed_)
        return;
    // Both signals come before the flag is set, so a setPosition() made directly in answer still
    // takes effect at once.
    emit seekStarting();
    emit seekPosition(timecode);
    playheadDragging_ = true;
}

void SeekSlider::endPlayheadDrag() {
    if (!playheadDragging_ || playheadFixed_)
        return;
    // The flag is still set here, so a position the owner sets in answer lands in
    // requestedPosition_ and is applied below.
    emit seekEnding();
    playheadDragging_ = false;
    // The playhead jumps to the last position the owner reported during the drag.
    setPositionInternal(requestedPosition_);
}

// Only the first call of a drag has an effect. After it, the first branch of mouseMoveEvent()
// carries the playhead along.
void SeekSlider::followMarker(double timecode) { startPlayheadDrag(timecode); }

void SeekSlider::setScale() {
    static const SeekSliderScale scales[] = {
        {21, {7, 21}, {3, 21}, 2, 4, 6},
        {27, {9, 27}, {5, 27}, 2, 4, 6},
        {41, {15, 41}, {7, 41}, 4, 6, 8},
        {53, {19, 53}, {9, 53}, 4, 8, 10},
    };
    const int size = configuredFontSize();
    // A size outside the table leaves the present measures alone. Size 2, for instance, gives a
    // height of 41, markers of 15 by 41 and a playhead of 7 by 41.
    if (size >= 0 && size < 4) {
        const SeekSliderScale& scale = scales[size];
        setFixedHeight(scale.height);
        inMarker_->setMarkerSize(scale.marker.width(), scale.marker.height());
        outMarker_->setMarkerSize(scale.marker.width(), scale.marker.height());
        playhead_->setHandleSize(scale.playhead.width(), scale.playhead.height());
        grooveHeight_ = scale.groove;
        fillHeight_ = scale.fill;
        transitionHeight_ = scale.transition;
    }
    update();
}

void SeekSlider::onStyleChange(ConfigurationOption opt, const QVariant&) {
    if (opt == TEXT_SIZE)
        setScale();
}

void SeekSlider::setObjectNames(const QString& name) {
    setObjectName(name);
    inMarker_->setObjectName(name + QStringLiteral("-inMarker"));
    outMarker_->setObjectName(name + QStringLiteral("-outMarker"));
    playhead_->setObjectName(name + QStringLiteral("-playhead"));
}

// Shifts the grab areas when the markers are close, since mousePressEvent() asks the in marker
// first and would favour it wherever the areas overlap. The two end cases must be tested before
// the general one, which they also satisfy. With areas 15 wide and markers 8 pixels apart, the
// offsets are -7 and 7.
void SeekSlider::updateMarkerSweetSpots() {
    const int wi = inMarker_->sweetSpot().width();
    const int wo = outMarker_->sweetSpot().width();
    const int end = width() - kGrooveMargin;
    if (inpointPixel_ == kGrooveMargin && outpointPixel_ == kGrooveMargin) {
        inMarker_->setSweetSpotOffset(-wi);
        outMarker_->setSweetSpotOffset(0);
    } else if (inpointPixel_ == end && outpointPixel_ == end) {
        inMarker_->setSweetSpotOffset(0);
        outMarker_->setSweetSpotOffset(wo);
    } else if (outpointPixel_ - inpointPixel_ < wi) {
        inMarker_->setSweetSpotOffset(-(wi / 2));
        outMarker_->setSweetSpotOffset(wo / 2);
    } else {
        inMarker_->setSweetSpotOffset(0);
        outMarker_->setSweetSpotOffset(0);
    }
}

void SeekSlider::updateCursor(QPointF point) {
    const QPoint p = truncatedSeekPoint(point);
    if (inpointDragging_ || outpointDragging_ || playheadDragging_)
        setCursor(Qt::ClosedHandCursor);
    else if (playhead_->sweetSpot().contains(p))
        setCursor(Qt::OpenHandCursor);
    else if (inOutEnabled_ && (inMarker_->sweetSpot().contains(p) || outMarker_->sweetSpot().contains(p)))
        setCursor(Qt::OpenHandCursor);
    else if (enabled_)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

QSize SeekSlider::sizeHint() const { return QSize(QWidget::sizeHint().width(), playhead_->height()); }

void SeekSlider::mousePressEvent(QMouseEvent* event) {
    if (!enabled_)
        return;
    const QPoint p = truncatedSeekPoint(event->position());
    if (inOutEnabled_ && inMarker_->sweetSpot().contains(p)) {
        // Raises the grabbed marker above the playhead for the length of the drag.
        playhead_->stackUnder(inMarker_);
        update();
        inpointDragging_ = true;
        updateCursor(event->position());
        return;
    }
    if (inOutEnabled_ && outMarker_->sweetSpot().contains(p)) {
        playhead_->stackUnder(outMarker_);
        update();
        outpointDragging_ = true;
        updateCursor(event->position());
        return;
    }
    // Markers closer than a grab width leave no track to press on.
    if (outpointPixel_ - inpointPixel_ < inMarker_->sweetSpot().width())
        return;
    const double timecode = pixelPosToTimecode(p.x());
    startPlayheadDrag(std::max(timecode, inpoint_));
    playhead_->setFocus(Qt::OtherFocusReason);
    updateCursor(event->position());
    // Uses the internal setter, because setPosition() would only store the value now that a drag
    // is running.
    setPositionInternal(std::min(outpoint_, std::max(timecode, inpoint_)));
}

void SeekSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!enabled_)
        return;
    updateCursor(event->position());
    const double timecode = pixelPosToTimecode(event->position().x());
    // During a drag the slider moves its own playhead and reports the limited position, not the
    // raw one.
    if (playheadDragging_ && !playheadFixed_ && timecode != position_) {
        setPositionInternal(timecode);
        emit seekPosition(position_);
    }
    if (inpointDragging_) {
        inpoint_ = timecode > outpoint_ ? outpoint_ : std::max(timecode, 0.0);
        placeInMarker();
        update();
        // The in marker pushes the playhead ahead of it. With the position at 30, dragging to 20
        // leaves the playhead alone, while dragging to 35 starts a playhead drag. Moving back
        // below the playhead ends that drag.
        if (position_ > inpoint_)
            endPlayheadDrag();
        else
            followMarker(timecode);
    }
    if (outpointDragging_) {
        outpoint_ = timecode < inpoint_ ? inpoint_ : std::min(timecode, duration_);
        placeOutMarker();
        update();
        // The mirror case: the playhead is taken along once the out point reaches it or passes
        // below it.
        if (outpoint_ > position_)
            endPlayheadDrag();
        else
            followMarker(timecode);
    }
}

// Does not ask for the enabled flag, so a drag begun before the slider was disabled still ends
// properly.
void SeekSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (inpointDragging_) {
        // Emitted while the drag flag is set, so a setInpoint() made directly in answer is ignored
        // and the dropped value stands.
        emit inpointSet(inpoint_);
        inpointDragging_ = false;
    }
    if (outpointDragging_) {
        emit outpointSet(outpoint_);
        outpointDragging_ = false;
    }
    endPlayheadDrag();
    inMarker_->stackUnder(playhead_);
    outMarker_->stackUnder(playhead_);
    updateCursor(event->position());
    // The grab areas depend on the final marker pixels, so they are worked out after the drag.
    updateMarkerSweetSpots();
}

void SeekSlider::keyPressEvent(QKeyEvent* event) {
    if (!enabled_)
        return;
    const int key = event->key();
    if (key != Qt::Key_Left && key != Qt::Key_Right) {
        QWidget::keyPressEvent(event);
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Alt wins when Shift is held too: steps of 10, 1 or, with neither, 0.1.
    double step = modifiers & Qt::AltModifier ? 10 : modifiers & Qt::ShiftModifier ? 1 : 0.1;
    if (key == Qt::Key_Left)
        step = -step;
    // The child with the focus decides what the arrow keys move.
    if (playhead_->hasFocus()) {
        if (!playheadFixed_) {
            const double next = position_ + step;
            // In a mouse drag the step changes only the position to be taken when the drag ends.
            if (playheadDragging_)
                requestedPosition_ = next;
            else
                setPositionInternal(std::max(next, 0.0));
        }
        emit seekPosition(position_);
    } else if (inMarker_->hasFocus()) {
        if (!inpointDragging_) {
            // Limited as in a drag: with the out point at 50, a step of 0.1 from 49.95 stops at
            // 50.
            const double next = inpoint_ + step;
            inpoint_ = next > outpoint_ ? outpoint_ : std::max(next, 0.0);
            placeInMarker();
            update();
        }
        emit inpointSet(inpoint_);
        updateMarkerSweetSpots();
    } else if (outMarker_->hasFocus()) {
        if (!outpointDragging_) {
            const double next = outpoint_ + step;
            outpoint_ = next < inpoint_ ? inpoint_ : std::min(next, duration_);
            placeOutMarker();
            update();
        }
        emit outpointSet(outpoint_);
        updateMarkerSweetSpots();
    }
}

void SeekSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int h = height();
    painter.fillRect(QRect(grooveStart_, (h - grooveHeight_) / 2, grooveEnd_ - grooveStart_, grooveHeight_),
                     QColor(0x616D75));
    if (!enabled_)
        return;
    if (drawGrooveFill_) {
        const bool markersHidden = inMarker_->isHidden() && outMarker_->isHidden();
        // With both markers hidden there is no visible range, so the fill is as wide as the
        // groove.
        const int fillWidth =
            markersHidden ? grooveEnd_ - grooveStart_ : outpointPixel_ - inpointPixel_;
        painter.fillRect(QRect(inpointPixel_, (h - fillHeight_) / 2, fillWidth, fillHeight_),
                         markerColor_);
    }
    if (!inOutEnabled_)
        return;
    // At the smallest scale (height 21, fill 4, band 6) the band covers rows 4 to 9 and the fill
    // rows 8 to 11. Painted later, the band lies over the fill's top two rows.
    const int bandTop = (h - fillHeight_ - transitionHeight_) / 2 - 1;
    const QColor bandColor(255, 129, 88);
    if (inTransition_ > 0) {
        // A transition longer than the range stops at the out marker: in point 10, length 15 and
        // out point 20 end at 20, not 25.
        const int end = std::min(timecodeToPixelPos(inpoint_ + inTransition_), outpointPixel_);
        painter.fillRect(QRect(inpointPixel_, bandTop, end - inpointPixel_, transitionHeight_),
                         bandColor);
    }
    if (outTransition_ > 0) {
        const int start = std::max(timecodeToPixelPos(outpoint_ - outTransition_), inpointPixel_);
        painter.fillRect(QRect(start, bandTop, outpointPixel_ - start, transitionHeight_), bandColor);
    }
}

// The cached pixels depend on the width, so all three are derived again; the times stay as they
// are.
void SeekSlider::resizeEvent(QResizeEvent*) {
    grooveStart_ = kGrooveMargin;
    grooveEnd_ = width() - kGrooveMargin;
    playheadPixel_ = timecodeToPixelPos(position_);
    movePlayhead();
    placeInMarker();
    placeOutMarker();
    repaint();
}

void SeekSlider::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Places the playhead once more 200 ms after showing, which also limits the position to the
    // current range. With this as context, the timer does nothing once the slider is destroyed.
    QTimer::singleShot(200, this, [this] { setPositionInternal(std::max(position_, 0.0)); });
    updateMarkerSweetSpots();
}

double SeekSlider::position() const { return position_; }
// Follows a marker drag live, while inpointSet() reports the value only on release.
double SeekSlider::inpoint() const { return inpoint_; }
double SeekSlider::outpoint() const { return outpoint_; }
double SeekSlider::duration() const { return duration_; }
double SeekSlider::inTransition() const { return inTransition_; }
double SeekSlider::outTransition() const { return outTransition_; }
bool SeekSlider::isPlayheadDragging() const { return playheadDragging_; }
SeekSliderHandle* SeekSlider::playhead() const { return playhead_; }
SeekSliderMarker* SeekSlider::inMarker() const { return inMarker_; }
SeekSliderMarker* SeekSlider::outMarker() const { return outMarker_; }

} // namespace tessarine
