#pragma once
// A QQuickWidget showing QML given as text, for tests of the resolver on real QML items.
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuickWidgets/QQuickWidget>

#include <string>

namespace tessarine::test {

// The root item, or null with the component's errors in error.
inline QQuickItem* showQml(QQuickWidget& widget, const QByteArray& qml, std::string& error) {
    auto* component = new QQmlComponent(widget.engine(), &widget);
    component->setData(qml, QUrl(QStringLiteral("qrc:/agent-test/Scene.qml")));
    QObject* root = component->create();
    if (!root) {
        error = component->errorString().toStdString();
        return nullptr;
    }
    widget.setContent(component->url(), component, root);
    return qobject_cast<QQuickItem*>(root);
}

} // namespace tessarine::test
