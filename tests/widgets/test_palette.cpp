// The named colour palette: the 97 colours by code, the fallback outside them, the
// enumerations QML sees, and the ZvCommon singleton Colors that reads the palette object.
#include "widget_test_support.h"

#include "common/widgets/colors.h"

#include <gtest/gtest.h>

#include <QtCore/QMetaEnum>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <memory>

namespace tessarine {
namespace {

using colors::ColorCode;
using colors::ColorHelper;

// The palette as designed, by code: #RRGGBB opaque, #AARRGGBB with alpha first.
const char* const kPalette[97] = {
    "#00000000", "#FFFFFF",   "#000000",   "#2185D0",   "#060E13",   "#071117",   "#484848",
    "#D3D3D3",   "#808080",   "#08141B",   "#1B272F",   "#283239",   "#3D4C57",   "#323F48",
    "#3D4951",   "#49535B",   "#606D77",   "#616D75",   "#838B91",   "#B0B3B5",   "#F2F2F3",
    "#F64747",   "#D3191D",   "#B81619",   "#299BF0",   "#439DE1",   "#2493E6",   "#E55B00",
    "#F26202",   "#009141",   "#00FF7F",   "#F2711C",   "#FF8158",   "#33FFFFFF", "#F2711C",
    "#19F2711C", "#33F2711C", "#4CF2711C", "#FFFFFF",   "#0AFFFFFF", "#14FFFFFF", "#28FFFFFF",
    "#4CFFFFFF", "#7FFFFFFF", "#B2FFFFFF", "#CCFFFFFF", "#000000",   "#26000000", "#4C000000",
    "#7F000000", "#B2000000", "#CC000000", "#D1000000", "#2185D0",   "#4599D8",   "#54C8FF",
    "#54C8FF",   "#114268",   "#192185D0", "#262185D0", "#332185D0", "#4B2185D0", "#5D2185D0",
    "#00FF7F",   "#0800FF7F", "#1900FF7F", "#3300FF7F", "#4D00FF7F", "#009141",   "#90EE90",
    "#F64747",   "#08F64747", "#19F64747", "#33F64747", "#4DF64747", "#80F64747", "#CCF64747",
    "#B81619",   "#FF6565",   "#F2F2F3",   "#1B272F",   "#08141B",   "#F39910",   "#29FFFFFF",
    "#4D000000", "#202B32",   "#4C555A",   "#08141B",   "#29FFFFFF", "#2185D0",   "#F2711C",
    "#F64747",   "#00FF7F",   "#1B272F",   "#242F37",   "#101B22",   "#7F08141B",
};

// The code is the index into kPalette, so the table's order matters as much as its values. Both
// sides are compared as packed 8-bit ARGB, which includes alpha: code 33 must come out as white
// with alpha 0x33, not as plain white.
TEST(Palette, GivesEachOfThe97Colours) {
    const ColorHelper helper;
    for (int code = 0; code < 97; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(helper.color(static_cast<ColorCode>(code)).rgba(), QColor(kPalette[code]).rgba());
    }
}

// 97 is the first code past the table, and the negative codes lie below its start. QColor built
// from three channels has alpha 255, so a magenta with another alpha would fail as well.
TEST(Palette, GivesOpaqueMagentaOutsideThePalette) {
    const ColorHelper helper;
    for (int code : {97, 98, 1000, -1, -97}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(helper.color(static_cast<ColorCode>(code)), QColor(0xFF, 0x00, 0xFF));
    }
}

// These expectations are written out as numbers and don't go through kPalette, so a slip made in
// both the table and the helper would still show here.
TEST(Palette, NamedEdgeColours) {
    const ColorHelper helper;
    // 51 is 0x33, a fifth of 255.
    EXPECT_EQ(helper.color(colors::Seethroughwhite), QColor(255, 255, 255, 51));
    EXPECT_EQ(helper.color(colors::Overlay), QColor(0x08, 0x14, 0x1B, 127));
    // Whole QColor values are compared, so the colour channels have to be zero too, not just the
    // alpha.
    EXPECT_EQ(helper.color(colors::Transparent), QColor(Qt::transparent));
}

TEST(Palette, EnumerationsCarryTheirNamesForQml) {
    const QMetaObject& meta = colors::staticMetaObject;
    // indexOfEnumerator() returns -1 for an unknown name, and the enumerator fetched with it is
    // then invalid. The assertion below stops the test before the keys are read.
    const QMetaEnum codes = meta.enumerator(meta.indexOfEnumerator("ColorCode"));
    ASSERT_TRUE(codes.isValid());
    EXPECT_EQ(codes.keyCount(), 97);
    // keyToValue() returns -1 for a missing key, so this checks that the name exists as well as
    // its number. The values are palette indexes: 53 is #2185D0 in kPalette and 96 is its last
    // entry.
    EXPECT_EQ(codes.keyToValue("Zv_blue"), 53);
    EXPECT_EQ(codes.keyToValue("Overlay"), 96);
    const QMetaEnum groups = meta.enumerator(meta.indexOfEnumerator("ColorGroup"));
    ASSERT_TRUE(groups.isValid());
    // The group enumeration is an enum class, yet the QML below reads its value directly from
    // Tessarine, without naming the enumeration in between.
    EXPECT_TRUE(groups.isScoped());
    EXPECT_EQ(groups.keyToValue("OrangeColorGroup"), 4);
}

// The QML side as the QML manager sets it up: the palette's names in Vey.Utils, one palette
// object as the root-context property "colorHelper", the module found under qrc:/QmlModules.
class ColorsSingleton : public ::testing::Test {
protected:
    // Runs once before the first test of the fixture. QML type registrations hold for the whole
    // process, not for one engine, so they needn't be repeated in SetUp().
    static void SetUpTestSuite() {
        qmlRegisterType<ColorHelper>("Vey.Utils", 1, 0, "ColorHelper");
        // Makes the enumerations readable as Tessarine.Name in QML. Trying to create a Tessarine
        // object gives the error text instead.
        qmlRegisterUncreatableMetaObject(colors::staticMetaObject, "Vey.Utils", 1, 0, "Tessarine",
                                         QStringLiteral("Error: only enums"));
    }

    // Both settings belong to the engine, and each test has a new one. They must be in place
    // before create() runs, because imports and context names are resolved while the component is
    // built.
    void SetUp() override {
        engine_.addImportPath(QStringLiteral("qrc:/QmlModules"));
        engine_.rootContext()->setContextProperty(QStringLiteral("colorHelper"), &helper_);
    }

    // Builds an object from QML text and hands ownership to the caller. On a QML error it records
    // a failure with the error text and returns null. ASSERT can't be used in a function that
    // returns a value, so each caller has to assert the result before using it.
    std::unique_ptr<QObject> create(const QByteArray& qml) {
        QQmlComponent component(&engine_);
        // The text has no file of its own, so this address serves as its base for relative paths
        // and as the file name in error messages.
        component.setData(qml, QUrl(QStringLiteral("qrc:/test.qml")));
        std::unique_ptr<QObject> object(component.create());
        EXPECT_TRUE(object) << component.errorString().toStdString();
        return object;
    }

    // Keep this above engine_. Members are destroyed in reverse order, so the engine goes first
    // and its QML never outlives the palette object, which the context property doesn't own.
    ColorHelper helper_;
    QQmlEngine engine_;
};

// Takes one colour by two routes, through the singleton and straight from colorHelper, and
// compares them. The other properties are checked against fixed numbers.
TEST_F(ColorsSingleton, EachPropertyIsThePaletteColourOfItsCode) {
    auto object = create(
        "import QtQuick\nimport ZvCommon\nimport Vey.Utils\n"
        "QtObject {\n"
        "  property color white70: Colors.zv_white_70\n"
        "  property color direct: colorHelper.color(Tessarine.Zv_white_70)\n"
        "  property color slate: Colors.slate_grey_900\n"
        "  property color overlay: Colors.overlay\n"
        "  property color first: Colors.zv_orange\n"
        "  property color last: Colors.zv_dropshadow_color\n"
        "  property int group: Tessarine.OrangeColorGroup\n"
        "}\n");
    ASSERT_TRUE(object);
    // 0xB2 is 178 of 255, about 70 %, which is the 70 in the name.
    EXPECT_EQ(object->property("white70").value<QColor>().rgba(), QColor::fromRgba(0xB2FFFFFFu).rgba());
    EXPECT_EQ(object->property("white70"), object->property("direct"));
    // This constructor takes 0xRRGGBB and ignores any alpha bits, so the expected colour is
    // opaque.
    EXPECT_EQ(object->property("slate").value<QColor>(), QColor(0x08141B));
    EXPECT_EQ(object->property("overlay").value<QColor>(), QColor(0x08, 0x14, 0x1B, 127));
    EXPECT_EQ(object->property("first").value<QColor>(), QColor(0xF2711C));
    EXPECT_EQ(object->property("last").value<QColor>(), QColor(0, 0, 0, 0x4D));
    EXPECT_EQ(object->property("group").toInt(), 4);
}

TEST_F(ColorsSingleton, Has53ColourProperties) {
    // A singleton can't be created from C++ text like an ordinary type, so a wrapper object holds
    // a reference to it in a property.
    auto object = create("import QtQuick\nimport ZvCommon\nQtObject { property QtObject c: Colors }\n");
    ASSERT_TRUE(object);
    auto* colorsObject = object->property("c").value<QObject*>();
    ASSERT_TRUE(colorsObject);
    const QMetaObject* meta = colorsObject->metaObject();
    int colourProperties = 0;
    // Starting at propertyOffset() leaves out inherited properties such as objectName, and the
    // type test leaves out any that aren't colours. A new colour in the singleton changes the
    // count, and the swatch test's list needs it too.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        if (meta->property(i).metaType() == QMetaType::fromType<QColor>())
            ++colourProperties;
    EXPECT_EQ(colourProperties, 53);
}

// The palette drawn by QML through the singleton: each swatch shows its colour over the dark
// ground, so what the singleton hands to QML is what the screen gets.
TEST_F(ColorsSingleton, SwatchesDrawnThroughTheSingletonShowThePalette) {
    // The software renderer needs no graphics hardware. The choice has to be made before the first
    // Quick window sets up its scene graph.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The order of the names is part of the test: the first 51 follow codes 34 to 84 one by one,
    // and the last two are handled separately in the loop below. Each swatch is 8 px wide, which
    // gives a window of 424 px.
    auto object = create(
        "import QtQuick\nimport ZvCommon\n"
        "Window {\n"
        "  width: 53 * 8; height: 8; visible: true; color: '#08141B'\n"
        "  Row {\n"
        "    Repeater {\n"
        "      model: ['zv_orange','zv_orange_10','zv_orange_20','zv_orange_30','zv_white',"
        "'zv_white_4','zv_white_8','zv_white_16','zv_white_30','zv_white_50','zv_white_70',"
        "'zv_white_80','zv_black','zv_black_15','zv_black_30','zv_black_50','zv_black_70',"
        "'zv_black_80','zv_black_shadow','zv_blue','zv_blue_hover','zv_blue_light',"
        "'zv_blue_lighter','zv_blue_darker','zv_blue_10','zv_blue_15','zv_blue_20','zv_blue_30',"
        "'zv_blue_37','zv_green','zv_green_3','zv_green_10','zv_green_20','zv_green_30',"
        "'zv_green_primary','zv_green_lighter','zv_red','zv_red_3','zv_red_10','zv_red_20',"
        "'zv_red_30','zv_red_50','zv_red_80','zv_red_primary','zv_red_lighter',"
        "'zv_slate_grey_50','zv_slate_grey_800','zv_slate_grey_900','zv_spot_color',"
        "'zv_frame_border','zv_dropshadow_color','slate_grey_900','overlay']\n"
        "      Rectangle { width: 8; height: 8; color: Colors[modelData] }\n"
        "    }\n"
        "  }\n"
        "}\n");
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    ASSERT_TRUE(window);
    const QImage image = window->grabWindow();
    // Also catches a scaled display: at a pixel ratio of 2 the image would be 848 px wide and the
    // sample points below would hit the wrong swatches.
    ASSERT_EQ(image.width(), 53 * 8);
    test::saveScreenshot(image, QStringLiteral("palette-colors-singleton"));
    const ColorHelper helper;
    const QColor ground(0x08141B);
    for (int i = 0; i < 53; ++i) {
        // Turns the swatch number into its palette code: swatch 0 is 34, swatch 50 is 84, swatch
        // 51 is 9 and swatch 52 is 96.
        const int code = i < 51 ? 34 + i : (i == 51 ? 9 : 96);
        SCOPED_TRACE(code);
        // Translucent colours reach the screen mixed with the ground. Swatch 9 is white at alpha
        // 127, so its red should be about 8 + 247 * 127 / 255 = 131.
        const QColor expected = test::over(helper.color(static_cast<ColorCode>(code)), ground);
        // Samples the middle of the swatch, away from its neighbours: swatch 52 is read at x =
        // 420. The tolerance of 2 leaves room for rounding in the blend.
        EXPECT_TRUE(test::near(image.pixelColor(i * 8 + 4, 4), expected, 2))
            << image.pixelColor(i * 8 + 4, 4).name().toStdString() << " vs "
            << expected.name().toStdString();
    }
}

} // namespace
} // namespace tessarine
