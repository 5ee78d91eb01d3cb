#pragma once
// The painted parts of the colour picker: the saturation/value square of one hue, the hue
// strip and the opacity strip. Each is driven by mouse and arrow keys, reports the operator's
// changes with a signal, and stays silent when set from code.
#include "common/vey_export.h"

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

namespace tessarine {

class VEY_EXPORT SVPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 255;

    explicit SVPicker(QWidget* parent = nullptr);

    void setColor(const QColor& color);
    int hue() const;
    int saturation() const;
    int value() const;
    const QImage& image() const;
    // The square of one hue: pixel (x, y) has saturation x and value 255 - y.
    static void fillSquare(QImage& image, int hue);

Q_SIGNALS:
    void colorChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage image_;
    qint32 hue_ = 0;
    qint32 saturation_ = 0;
    qint32 value_ = 0;
};

class VEY_EXPORT HuePicker : public QWidget {
    Q_OBJECT
public:
    explicit HuePicker(QWidget* parent = nullptr);

    void setHue(float hue);
    float hue() const;

Q_SIGNALS:
    void hueChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage image_;
    float hue_ = 0;
};

class VEY_EXPORT AlphaPicker : public QWidget {
    Q_OBJECT
public:
    explicit AlphaPicker(QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const;

Q_SIGNALS:
    void colorChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage image_;
    QColor color_;
};

} // namespace tessarine
