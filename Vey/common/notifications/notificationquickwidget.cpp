/*
 * Sets up a QQuickWidget for a notification QML file: error logging first, then the source, then
 * size and background. The caller keeps ownership of the widget, and the logging connection ends
 * with it.
 */
#include "common/notifications/notificationquickwidget.h"

#include "common/logging/loggui.h"

#include <QtCore/QMetaEnum>
#include <QtQuickWidgets/QQuickWidget>

namespace tessarine::notificationwidgets {

void load(QQuickWidget* widget, const QUrl& source) {
    // Connected before the source is set, so that no scene-graph error goes unlogged.
    QObject::connect(widget, &QQuickWidget::sceneGraphError, widget,
                     [](QQuickWindow::SceneGraphError error, const QString& message) {
                         qCWarning(LogGui)
                             << "QML error:"
                             << QMetaEnum::fromType<QQuickWindow::SceneGraphError>().valueToKey(error)
                             << "-" << message;
                     });
    qCDebug(LogGui) << "Creating widget for QML file:" << source;
    widget->setSource(source);
    widget->setResizeMode(QQuickWidget::SizeViewToRootObject);
    widget->setClearColor(Qt::transparent);
}

} // namespace tessarine::notificationwidgets
