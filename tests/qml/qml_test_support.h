#pragma once
// Helpers of the QML tests: components made on the QML manager's engine with their warnings
// collected, the text size set for one test, and pixel checks on pictures of QML scenes.
#include "framework/qt_message_capture.h"

#include "common/config/configuration.h"
#include "common/session/session.h"
#include "common/shell/qmlmanager.h"
#include "common/widgets/colors.h"
#include "common/widgets/fontsize.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <cstdlib>
#include <memory>

namespace tessarine::test {

inline QQmlEngine* engine() { return QMLManager::instance()->engine(); }

// Sets TEXT_SIZE for the scope and puts Medium back afterwards.
class TextSizeScope {
public:
    explicit TextSizeScope(FontSize size) { set(size); }
    ~TextSizeScope() { set(Medium); }
    TextSizeScope(const TextSizeScope&) = delete;
    TextSizeScope& operator=(const TextSizeScope&) = delete;

    static void set(FontSize size) {
        Session::instance()->configuration()->setValue(TEXT_SIZE, QVariant::fromValue(size));
    }
};

// A QML object made from the text on the shared engine; null, with the errors as a test
// failure, when it does not build.
inline std::unique_ptr<QObject> createQml(const QByteArray& qml, QQmlContext* context = nullptr,
                                          QQmlEngine* on = nullptr) {
    QQmlComponent component(on ? on : engine());
    component.setData(qml, QUrl(QStringLiteral("qrc:/qmltest/test.qml")));
    std::unique_ptr<QObject> object(component.create(context));
    EXPECT_TRUE(object) << component.errorString().toStdString();
    return object;
}

// The errors of a component that must not build.
inline QString creationErrors(const QByteArray& qml) {
    QQmlComponent component(engine());
    component.setData(qml, QUrl(QStringLiteral("qrc:/qmltest/failing.qml")));
    std::unique_ptr<QObject> object(component.create());
    EXPECT_FALSE(object);
    return component.errorString();
}

inline QColor palette(colors::ColorCode code) { return colors::ColorHelper().color(code); }

inline bool near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance &&
           std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// An opaque colour laid over an opaque ground with the colour's alpha.
inline QColor over(QColor top, QColor ground) {
    const double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + ground.redF() * (1 - a),
                            top.greenF() * a + ground.greenF() * (1 - a),
                            top.blueF() * a + ground.blueF() * (1 - a));
}

// Pixels of the region whose colour lies within the tolerance of the colour.
inline int countNear(const QImage& image, QRect region, QColor colour, int tolerance) {
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    region = region.intersected(rgb.rect());
    int n = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (near(QColor::fromRgba(rgb.pixel(x, y)), colour, tolerance))
                ++n;
    return n;
}

// Saves a picture for people to look at; tests never compare against these files.
inline void saveScreenshot(const QImage& image, const QString& name) {
    const QDir dir(QStringLiteral(QML_SCREENSHOT_DIR));
    dir.mkpath(QStringLiteral("."));
    image.save(dir.filePath(name + QStringLiteral(".png")));
}

inline bool softwareSceneGraph() {
    return QQuickWindow::sceneGraphBackend() == QLatin1String("software");
}

// A window of the test's QML, shown and exposed; imports are further import lines.
inline std::unique_ptr<QQuickWindow> showWindow(const QByteArray& body, int width = 400,
                                         int height = 200, const QByteArray& imports = {}) {
    auto object = createQml(
        "import QtQuick\nimport QtQuick.Controls\nimport ZvCommon\nimport Vey.Utils\n" + imports +
        "Window {\n  width: " +
        QByteArray::number(width) + "; height: " + QByteArray::number(height) +
        "; color: '#08141B'; visible: true\n" + body + "\n}\n");
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(object.release()));
    EXPECT_TRUE(window);
    if (window)
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
}

inline QQuickItem* item(QQuickWindow* window, const char* name) {
    auto* found = window->findChild<QQuickItem*>(QLatin1String(name));
    EXPECT_TRUE(found) << name;
    return found;
}

inline QPoint centreOf(QQuickItem* item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

inline QColor colourOf(QObject* object, const char* name) {
    return object->property(name).value<QColor>();
}

// Moves the pointer there as a person would, from a point beside it: a move to where the
// window thinks the pointer already is brings no hover.
inline void hoverAt(QWindow* window, QPoint point) {
    QTest::mouseMove(window, point + QPoint(1, 1));
    QTest::mouseMove(window, point);
}

} // namespace tessarine::test
