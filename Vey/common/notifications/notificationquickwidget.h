#pragma once
// What the notification widgets share: the scene-graph error log and the QML file message.
#include <QtQuick/QQuickWindow>

class QQuickWidget;

namespace tessarine::notificationwidgets {

// Logs the widget's scene-graph errors as warnings and loads the file, sized by its root.
void load(QQuickWidget* widget, const QUrl& source);

} // namespace tessarine::notificationwidgets
