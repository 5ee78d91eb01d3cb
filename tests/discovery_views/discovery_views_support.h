#pragma once
// Helpers of the discovery views' tests: windows of the drawer's components on the QML
// manager's engine, items found by name across delegates, and input as a person gives it.
#include "qml/qml_test_support.h"

#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <functional>
#include <memory>

namespace tessarine::test {

// A window holding body, which may use the drawer's components, ZvCommon and the registered
// enumerations.
inline std::unique_ptr<QQuickWindow> showDiscoveryWindow(const QByteArray& body, int width = 300,
                                                         int height = 200) {
    return showWindow(body, width, height,
                      "import Vey.Models\nimport \"qrc:/NetworkDiscovery/qml\"\n");
}

// Delegates of views and repeaters have no Qt parent: the search walks the item tree.
inline QQuickItem* findItem(QQuickItem* root, const std::function<bool(QQuickItem*)>& wanted) {
    if (!root)
        return nullptr;
    for (QQuickItem* child : root->childItems()) {
        if (wanted(child))
            return child;
        if (QQuickItem* found = findItem(child, wanted))
            return found;
    }
    return nullptr;
}

inline QQuickItem* findNamed(QQuickItem* root, const QString& name) {
    return findItem(root, [&](QQuickItem* item) { return item->objectName() == name; });
}

inline QList<QQuickItem*> findAllNamed(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> found;
    if (!root)
        return found;
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name)
            found.append(child);
        found.append(findAllNamed(child, name));
    }
    return found;
}

inline void clickItem(QQuickWindow* window, QQuickItem* target) {
    ASSERT_TRUE(target);
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(target));
}

// QTest types into widgets only; a window gets its keys one by one.
inline void typeText(QWindow* window, const QString& text) {
    for (QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

inline bool shown(QQuickItem* item) { return item && item->isVisible() && item->opacity() > 0; }

} // namespace tessarine::test
