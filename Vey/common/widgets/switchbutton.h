#pragma once
// The ON/OFF toggle of the widget views: a rounded track with a knob carrying "ON" or "OFF"
// that slides when the checked state changes. It scales with the text size; its look is
// painted here, not taken from the style sheet.
#include "common/config/configurationoption.h"
#include "common/vey_export.h"
#include "common/widgets/fontsize.h"

#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>

class QPropertyAnimation;

namespace tessarine {

class VEY_EXPORT SwitchButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(float offset READ offset WRITE setOffset NOTIFY offsetChanged)
public:
    explicit SwitchButton(QWidget* parent = nullptr);

    void setTextSize(FontSize size);
    void setAnimationEnabled(bool enabled);
    // Moves the knob to the checked state; runs on every toggled().
    void animate();

    // Knob position: 0 at the left (unchecked), 1 at the right (checked).
    float offset() const;
    void setOffset(float offset);

    QSize sizeHint() const override;

Q_SIGNALS:
    void offsetChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private Q_SLOTS:
    void onStyleChange(tessarine::ConfigurationOption opt, const QVariant& value);

private:
    bool hovered_ = false;
    bool keyboardFocused_ = false;
    bool pressed_ = false;
    QString onText_;
    QString offText_;
    QColor borderColor_;
    QColor trackColor_;
    QColor checkedKnobColor_;
    QColor uncheckedKnobColor_;
    QColor checkedTextColor_;
    QColor uncheckedTextColor_;
    int cornerRadius_ = 4;
    QSize sizeHint_;
    int knobWidth_ = 0;
    int textPixelSize_ = 0;
    float offset_ = 0.0F;
    bool animationEnabled_ = true;
    QPropertyAnimation* animation_;
};

} // namespace tessarine
