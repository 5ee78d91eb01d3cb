/*
 * Composes an action's icon from picture files: both setters add one variant to the same QIcon and
 * hand it to the action again, so they can be called in either order.
 */
#include "common/widgets/zvaction.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>

namespace tessarine {

ZvAction::ZvAction(QObject* parent) : QAction(parent) {}

ZvAction::ZvAction(const QString& text, QObject* parent) : QAction(text, parent) {}

ZvAction::ZvAction(const QString& iconPath, const QString& text, QObject* parent)
    : QAction(text, parent) {
    setEnabledIcon(iconPath);
}

void ZvAction::setEnabledIcon(const QString& iconPath) {
    icon_.addPixmap(QPixmap(iconPath), QIcon::Normal, QIcon::On);
    // QIcon is implicitly shared: the action keeps its own copy, which a later addPixmap on icon_
    // does not reach.
    setIcon(icon_);
}

void ZvAction::setDisabledIcon(const QString& iconPath, const QColor& color) {
    QPixmap pixmap(iconPath);
    if (!pixmap.isNull()) {
        QPainter painter(&pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), color);
    }
    icon_.addPixmap(pixmap, QIcon::Disabled, QIcon::Off);
    setIcon(icon_);
}

} // namespace tessarine
