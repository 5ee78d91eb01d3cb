/*
 * Shows a text that can be shortened to the width at hand. The full text and its measured width
 * are kept apart from what QLabel displays, so each change of text, font size or width starts
 * again from the whole text. Font size changes arrive through the configuration's signal.
 */
#include "common/widgets/elidedlabel.h"

#include "common/config/configuration.h"
#include "common/widgets/textsize.h"

#include <QtGui/QFontMetrics>

namespace tessarine {

ElidedLabel::ElidedLabel(QWidget* parent) : ZvLabel(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    ZvLabel::setTextSize(configuredFontSize());
    updateWidths();
    elideText();
    // Without a session configuration the label still works but follows no later size change.
    if (Configuration* configuration = sessionConfiguration())
        connect(configuration, &Configuration::optionChanged, this, &ElidedLabel::onStyleChange);
}

void ElidedLabel::setText(const QString& text) {
    fullText_ = text;
    updateWidths();
    elideText();
}

QString ElidedLabel::fullText() const { return fullText_; }

void ElidedLabel::setIsElided(bool elided) { elided_ = elided; }

void ElidedLabel::setElideMode(Qt::TextElideMode mode) { elideMode_ = mode; }

void ElidedLabel::setTextSize(const FontSize& size) {
    ZvLabel::setTextSize(size);
    updateWidths();
    elideText();
}

void ElidedLabel::updateWidths() {
    const QFontMetrics metrics(font());
    // The floor leaves room for an ellipsis with a letter on either side.
    setMinimumWidth(metrics.size(Qt::TextSingleLine, QStringLiteral("W...W")).width());
    fullTextWidth_ = metrics.size(Qt::TextSingleLine, fullText_).width();
}

void ElidedLabel::elideText() {
    if (!elided_) {
        QLabel::setText(fullText_);
        return;
    }
    // Calls QLabel's setter, since the class's own would store the shortened text as the full one.
    QLabel::setText(fontMetrics().elidedText(fullText_, elideMode_, width(), 0));
}

int ElidedLabel::getTextWidth(const QString& text) const {
    return QFontMetrics(font()).size(Qt::TextSingleLine, text).width();
}

// The width is that of the full text, not the shown one; otherwise a shortened label would never
// ask for its room back.
QSize ElidedLabel::sizeHint() const { return QSize(fullTextWidth_, QLabel::sizeHint().height()); }

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    ZvLabel::resizeEvent(event);
    if (fullText_.isEmpty())
        return;
    if (width() < fullTextWidth_)
        elideText();
    else
        QLabel::setText(fullText_);
}

void ElidedLabel::onStyleChange(ConfigurationOption opt, const QVariant& value) {
    if (opt == TEXT_SIZE)
        setTextSize(fontSizeFromVariant(value));
}

} // namespace tessarine
