/*
 * Renders a named resource icon into the label's pixmap, recoloured when a colour is set. The
 * constructors, setColor() and the text-size slot all end in resetIcon(), which rebuilds the
 * pixmap from icon_, iconSize_ and color_. The setIconSize() overloads only store a size, so a
 * resetIcon() must follow them.
 */
#include "common/widgets/iconwidget.h"

#include "common/config/configuration.h"
#include "common/widgets/textsize.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>

namespace tessarine {

IconWidget::IconWidget(const QString& name, IconSize size, QWidget* parent)
    : IconWidget(name, size == IconSize24 ? QSize(24, 24) : QSize(12, 12), parent) {}

IconWidget::IconWidget(const QString& name, const QSize& size, QWidget* parent)
    : QLabel(parent), iconSize_(size), icon_(QStringLiteral(":/icons/%1").arg(name)) {
    resetIcon();
}

IconWidget::IconWidget(const QString& name, const QMap<FontSize, QSize>& sizes, QWidget* parent)
    : QLabel(parent), sizes_(sizes), icon_(QStringLiteral(":/icons/%1").arg(name)) {
    iconSize_ = sizes_.value(configuredFontSize(), QSize());
    resetIcon();
    // Without a session configuration nothing is connected and the icon keeps the size chosen
    // above.
    if (Configuration* configuration = sessionConfiguration())
        connect(configuration, &Configuration::optionChanged, this, &IconWidget::onStyleChange);
}

void IconWidget::resetIcon() {
    QPixmap pixmap = icon_.pixmap(iconSize_, QIcon::Normal, QIcon::Off);
    if (color_ && !pixmap.isNull()) {
        QPainter painter(&pixmap);
        // SourceIn keeps the pixmap's alpha and replaces its colour, so the fill paints the icon's
        // shape and not the whole rectangle.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), *color_);
    }
    setPixmap(pixmap);
    setMaximumSize(iconSize_);
}

void IconWidget::setIconSize(const QSize& size) { iconSize_ = size; }

void IconWidget::setIconSize(FontSize size) { iconSize_ = sizes_.value(size, QSize()); }

std::optional<QColor> IconWidget::color() const { return color_; }

void IconWidget::setColor(QColor color) {
    color_ = color;
    resetIcon();
}

void IconWidget::onStyleChange(ConfigurationOption opt, QVariant value) {
    if (opt != TEXT_SIZE)
        return;
    iconSize_ = sizes_.value(fontSizeFromVariant(value), QSize());
    resetIcon();
}

} // namespace tessarine
