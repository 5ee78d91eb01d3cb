#pragma once
// The movable parts of the seek slider: the playhead and the in and out markers. Each has a
// grab area ("sweet spot") at least as wide as it is high, in the slider's coordinates.
#include "common/vey_export.h"

#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

namespace tessarine {

class VEY_EXPORT SeekSliderHandle : public QWidget {
    Q_OBJECT
public:
    explicit SeekSliderHandle(QWidget* parent = nullptr);

    void setHandleSize(int width, int height);
    QRect sweetSpot() const;
    QColor color() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QColor color_{0xF2, 0xF2, 0xF3};
};

class VEY_EXPORT SeekSliderMarker : public QWidget {
    Q_OBJECT
public:
    // anchor: the fraction of the marker's width at which its time lies.
    SeekSliderMarker(const QString& iconPath, double anchor, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    void setMarkerSize(int width, int height);
    void setMarkerColor(const QColor& color);
    QColor markerColor() const;
    int markerOffset() const;
    void setSweetSpotOffset(int offset);
    int sweetSpotOffset() const;
    QRect sweetSpot() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void tint(const QColor& color);

    QPixmap pixmap_;
    QColor color_{Qt::red};
    QString iconPath_;
    int sweetSpotOffset_ = 0;
    double anchor_;
};

} // namespace tessarine
