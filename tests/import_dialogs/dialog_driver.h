#pragma once
// The import dialogs made on the QML manager's engine, shown, and driven as the operator does:
// clicks on the items named by their object names, text typed into the focused field.
#include "framework/qt_message_capture.h"
#include "import_fixtures.h"

#include "common/mediaimport/imagesequencecandidatemodel.h"
#include "common/mediaimport/stillimagecandidatemodel.h"
#include "common/shell/qmlmanager.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <functional>
#include <memory>

namespace tessarine::test {

// Items of repeaters and tab bars have no Qt parent in the item tree: the search walks it.
inline QQuickItem* findItem(QQuickItem* root, const std::function<bool(QQuickItem*)>& wanted) {
    for (QQuickItem* child : root->childItems()) {
        if (wanted(child))
            return child;
        if (QQuickItem* found = findItem(child, wanted))
            return found;
    }
    return nullptr;
}

inline QQuickItem* named(QQuickItem* root, const QString& name) {
    QQuickItem* found =
        findItem(root, [&](QQuickItem* item) { return item->objectName() == name; });
    EXPECT_TRUE(found) << name.toStdString();
    return found;
}

// A QML window made from the text; null, with the errors as a test failure, when it does not
// build.
inline std::unique_ptr<QQuickWindow> createWindow(const QByteArray& qml) {
    QQmlComponent component(QMLManager::instance()->engine());
    component.setData(qml, QUrl(QStringLiteral("qrc:/importtest/dialog.qml")));
    std::unique_ptr<QObject> object(component.create());
    EXPECT_TRUE(object) << component.errorString().toStdString();
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    if (!window)
        return {};
    object.release();
    return std::unique_ptr<QQuickWindow>(window);
}

class DialogDriver {
public:
    explicit DialogDriver(QQuickWindow* window) : window_(window) {}

    QQuickItem* item(const QString& name, QQuickItem* within = nullptr) const {
        return named(within ? within : window_->contentItem(), name);
    }
    QQuickItem* button(const QString& text) const {
        QQuickItem* found = findItem(window_->contentItem(), [&](QQuickItem* item) {
            return item->inherits("QQuickAbstractButton") &&
                   item->property("text").toString() == text;
        });
        EXPECT_TRUE(found) << text.toStdString();
        return found;
    }

    bool show() {
        window_->show();
        window_->requestActivate();
        return QTest::qWaitForWindowExposed(window_) && QTest::qWaitForWindowActive(window_);
    }

    void click(QQuickItem* target) const {
        ASSERT_TRUE(target);
        ASSERT_TRUE(target->isVisible() && target->isEnabled())
            << target->objectName().toStdString();
        QTest::mouseClick(
            window_, Qt::LeftButton, {},
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }
    void click(const QString& name, QQuickItem* within = nullptr) const {
        click(item(name, within));
    }

    // Replaces the text of a ZvTextInput as typed keys.
    void type(QQuickItem* field, const QString& text) const {
        ASSERT_TRUE(field);
        click(field);
        ASSERT_TRUE(field->property("isEditing").toBool()) << field->objectName().toStdString();
        QTest::keyClick(window_, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(window_, Qt::Key_Backspace);
        // QTest types strings into widgets only; a window gets one key at a time.
        for (const QChar c : text)
            QTest::keyClick(window_, c.toLatin1());
    }
    void type(const QString& name, const QString& text, QQuickItem* within = nullptr) const {
        type(item(name, within), text);
    }

    QString textOf(QQuickItem* field) const { return field->property("text").toString(); }

private:
    QQuickWindow* window_;
};

} // namespace tessarine::test
