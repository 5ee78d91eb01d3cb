// What QML reads and writes of the slot adjustment objects, registered as the QML manager
// registers them.
#include "framework/qt_message_capture.h"

#include "common/media/coloradjustment.h"
#include "common/media/fontproperty.h"
#include "common/media/geometryadjustment.h"

#include <gtest/gtest.h>

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtTest/QSignalSpy>

#include <memory>

namespace tessarine::test {
namespace {

// Builds small QML objects from text against an engine whose root context holds one font, one
// geometry and one colour object, then compares what QML and C++ see of them. Values travel both
// ways: C++ setters feed QML bindings, and QML functions called from C++ write back into the same
// objects. Each test starts a message capture before it builds its object and reports every
// captured Qt message as a failure, because QML reports many binding errors only as messages. The
// type registration has to come before any QML text that imports the module.
class QmlAdjustments : public ::testing::Test {
protected:
    // Type registration is process-wide, so it is done once per suite and not per test.
    // Uncreatable means QML can name the type to reach its enumerators but cannot instantiate it.
    static void SetUpTestSuite() {
        qmlRegisterUncreatableType<GeometryAdjustment>(
            "Vey", 1, 0, "GeometryAdjustment",
            QStringLiteral("Not creatable as it is an enum type"));
    }

    void SetUp() override {
        // The context stores plain pointers and takes no ownership. The names must be in place
        // before a component is created, or its bindings would not resolve them.
        engine_.rootContext()->setContextProperty(QStringLiteral("fontSizes"), &fonts_);
        engine_.rootContext()->setContextProperty(QStringLiteral("geometry"), &geometry_);
        engine_.rootContext()->setContextProperty(QStringLiteral("colors"), &colors_);
    }

    // Compiles the text from memory; the URL only gives it a base address and a name in errors. If
    // creation fails the result is null and the component's errors are recorded, so callers assert
    // on the pointer before using it.
    std::unique_ptr<QObject> create(const QByteArray& qml) {
        QQmlComponent component(&engine_);
        component.setData(qml, QUrl(QStringLiteral("qrc:/test.qml")));
        std::unique_ptr<QObject> object(component.create());
        EXPECT_TRUE(object) << component.errorString().toStdString();
        return object;
    }

    // The engine is declared last and so destroyed first, while the three objects its root context
    // points to still exist.
    FontProperty fonts_;
    GeometryAdjustment geometry_;
    ColorAdjustment colors_;
    QQmlEngine engine_;
};

TEST_F(QmlAdjustments, QmlReadsEnumeratorsComponentsAndTheFontMultiplier) {
    geometry_.setScale(Vector2D(1.5, 0.25));
    colors_.setRgb(Rgb(0.1, 0.2, 0.3));
    fonts_.setFontSize(Large);
    QtMessageCapture messages;
    auto object = create("import QtQuick\nimport Vey 1.0\n"
                         "QtObject {\n"
                         "  property int fit: GeometryAdjustment.Fit\n"
                         "  property int nativeMode: GeometryAdjustment.Native\n"
                         "  property int bottomRight: GeometryAdjustment.BottomRight\n"
                         "  property real multiplier: fontSizes.fontMultiplier\n"
                         "  property real scaleX: geometry.scale.x\n"
                         "  property real scaleY: geometry.scale.y\n"
                         "  property real blue: colors.rgb.b\n"
                         "  property bool isFit: geometry.fitMode === GeometryAdjustment.Fit\n"
                         "}\n");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->property("fit").toInt(), 0);
    EXPECT_EQ(object->property("nativeMode").toInt(), 3);
    EXPECT_EQ(object->property("bottomRight").toInt(), 8);
    EXPECT_EQ(object->property("multiplier").toDouble(), 1.5);
    EXPECT_EQ(object->property("scaleX").toDouble(), 1.5);
    EXPECT_EQ(object->property("scaleY").toDouble(), 0.25);
    // 0.3 has no exact binary form, so this exact comparison holds only if the component stays a
    // double all the way; a pass through float would give about 0.3000000119.
    EXPECT_EQ(object->property("blue").toDouble(), 0.3);
    EXPECT_TRUE(object->property("isFit").toBool());

    // Bindings follow the objects.
    fonts_.setFontSize(Huge);
    geometry_.setScale(Vector2D(3.0, 0.25));
    // No event loop runs in between: the change signals re-evaluate the bindings directly inside
    // the setters.
    EXPECT_EQ(object->property("multiplier").toDouble(), 2.0);
    EXPECT_EQ(object->property("scaleX").toDouble(), 3.0);
    for (const auto& message : messages.messages())
        ADD_FAILURE() << message.text.toStdString();
}

TEST_F(QmlAdjustments, QmlWritesOneComponentThroughTheSetter) {
    geometry_.setScale(Vector2D(1.0, 1.0));
    // The spies start after the baseline scale is set, so they count only what QML causes.
    QSignalSpy scale(&geometry_, &GeometryAdjustment::scaleChanged);
    QSignalSpy modified(&geometry_, &GeometryAdjustment::isModifiedChanged);
    QtMessageCapture messages;
    auto object = create("import QtQuick\nimport Vey 1.0\n"
                         "QtObject {\n"
                         "  function widen() { geometry.scale.x = 2.5 }\n"
                         "  function shiftBlue() { colors.rgb.b = -0.5 }\n"
                         "  function stretch() { geometry.fitMode = GeometryAdjustment.Stretch }\n"
                         "}\n");
    ASSERT_TRUE(object);
    // QML functions are invokable by name, and the call is direct within one thread, so its effect
    // can be checked on the next line. Writing scale.x makes QML read the whole vector, change x
    // and write the vector back through the property, which is why y stays 1.0 and one signal is
    // expected.
    QMetaObject::invokeMethod(object.get(), "widen");
    EXPECT_EQ(geometry_.scale(), Vector2D(2.5, 1.0));
    EXPECT_EQ(scale.count(), 1);
    EXPECT_EQ(modified.count(), 1);
    EXPECT_TRUE(geometry_.isModified());

    QMetaObject::invokeMethod(object.get(), "shiftBlue");
    // Only blue was written, so the other two components show the starting value 0.0, and the
    // negative offset arrives unclamped.
    EXPECT_EQ(colors_.rgb(), Rgb(0.0, 0.0, -0.5));
    QMetaObject::invokeMethod(object.get(), "stretch");
    EXPECT_EQ(geometry_.fitMode(), GeometryAdjustment::Stretch);
    for (const auto& message : messages.messages())
        ADD_FAILURE() << message.text.toStdString();
}

} // namespace
} // namespace tessarine::test
