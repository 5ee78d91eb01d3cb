/*
 * Keeps a push button, its progress bar and its caption in step. Size flows from the text size
 * option through updateSizes() to resizeEvent(), which fits both children to the button; progress
 * flows from setTakeProgress() to updateProgressBar(), which runs again after a resize because the
 * mask is measured in pixels. The mouse, press and focus handlers change style properties and the
 * shadow, not the progress.
 */
#include "common/player/takebutton.h"

#include "common/config/configuration.h"
#include "common/widgets/textsize.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QRegion>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <cmath>

namespace tessarine {

TakeButton::TakeButton(QWidget* parent) : QPushButton(parent) {
    sizes_ = {{Small, {60, 73}}, {Medium, {80, 95}}, {Large, {120, 142}}, {Huge, {160, 190}}};

    progressBar_ = new QWidget(this);
    progressBar_->setObjectName(QStringLiteral("takeProgressBar"));
    // Mouse events pass through the bar, and likewise the caption, to the button; otherwise the
    // children that cover it could take its hover and clicks.
    progressBar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_ = new QLabel(QStringLiteral("TAKE"), this);
    label_->setObjectName(QStringLiteral("takeLabel"));
    label_->setAlignment(Qt::AlignCenter);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (const char* name : {"hover", "pressed", "keyboardfocus"})
        setPropertyAndRepolish(progressBar_, name, false);
    for (const char* name : {"hover", "pressed"})
        setPropertyAndRepolish(label_, name, false);

    shadow_ = new QGraphicsDropShadowEffect(this);
    shadow_->setBlurRadius(18);
    shadow_->setColor(QColor(245, 169, 54, 94));
    shadow_->setOffset(0, 2);
    setGraphicsEffect(shadow_);

    setObjectName(QStringLiteral("take"));
    setToolTip(tr("Perform take"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    updateSizes(configuredFontSize());
    // Nothing of a take runs before the server reports one.
    updateProgressBar();

    connect(this, &QPushButton::pressed, this, &TakeButton::onPressed);
    connect(this, &QPushButton::released, this, &TakeButton::onReleased);
    if (Configuration* configuration = sessionConfiguration())
        connect(configuration, &Configuration::optionChanged, this, &TakeButton::onStyleChange);
}

TakeButton::TakeButton() : TakeButton(nullptr) {}

void TakeButton::updateSizes(FontSize size) {
    const QString name = fontSizeName(size);
    if (!name.isEmpty())
        setPropertyAndRepolish(label_, "fontsize", name);
    setFixedSize(sizes_.value(size, QSize()));
}

// NaN needs its own test: it would pass through clamp() unchanged, and lround() has no defined
// result for it. So -1 and NaN both give 0, and 1.3 gives 1.
void TakeButton::setTakeProgress(double value) {
    // The server reports -1 while no take runs.
    const double clamped = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
    if (clamped == takeProgress_)
        return;
    takeProgress_ = clamped;
    updateProgressBar();
}

// Rounds the share to whole pixels: 0.5 of a width of 120 shows 60, while 0.004 gives 0.48, rounds
// to 0 and hides the bar.
void TakeButton::updateProgressBar() {
    const int width = progressBar_->width();
    const long pixels = std::lround(takeProgress_ * width);
    if (pixels >= 1) {
        // The mask is in the bar's own coordinates. The bar stays at the button's top left corner,
        // so pos() adds no offset here.
        progressBar_->setMask(QRegion(
            QRect(progressBar_->pos(),
                  QSize(static_cast<int>(std::min<long>(pixels, width)), progressBar_->height()))));
        progressBar_->show();
    } else {
        progressBar_->hide();
    }
}

void TakeButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    // The bar gets its new size first, because updateProgressBar() computes the mask from the
    // bar's width.
    progressBar_->setFixedSize(size());
    updateProgressBar();
    label_->setFixedSize(size());
}

void TakeButton::setLookProperty(const char* name, bool value) {
    setPropertyAndRepolish(progressBar_, name, value);
    setPropertyAndRepolish(label_, name, value);
}

void TakeButton::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    setLookProperty("hover", true);
}

void TakeButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    setLookProperty("hover", false);
}

void TakeButton::focusInEvent(QFocusEvent* event) {
    // The focus frame is for the keyboard user only, not after a click.
    const bool keyboard =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    setPropertyAndRepolish(this, "keyboardfocus", keyboard);
    setPropertyAndRepolish(progressBar_, "keyboardfocus", keyboard);
    QPushButton::focusInEvent(event);
}

void TakeButton::focusOutEvent(QFocusEvent* event) {
    setPropertyAndRepolish(this, "keyboardfocus", false);
    setPropertyAndRepolish(progressBar_, "keyboardfocus", false);
    QPushButton::focusOutEvent(event);
}

void TakeButton::onPressed() {
    setLookProperty("pressed", true);
    shadow_->setEnabled(false);
}

// Qt also emits released when the pointer is dragged off the held button, so the pressed look ends
// and the shadow returns there too.
void TakeButton::onReleased() {
    setLookProperty("pressed", false);
    shadow_->setEnabled(true);
}

void TakeButton::onStyleChange(ConfigurationOption opt, QVariant value) {
    if (opt == TEXT_SIZE)
        updateSizes(fontSizeFromVariant(value));
}

} // namespace tessarine
