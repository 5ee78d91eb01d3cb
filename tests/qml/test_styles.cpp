// The Styles singleton: sizes that follow the text size, the colour groups of the buttons,
// the typography and the literal fallbacks without a palette.
#include "qml_test_support.h"

#include <QtGui/QFont>

namespace tessarine {
namespace {

using colors::ColorCode;

// Copies values of the Styles singleton into properties that C++ can read by name. They are
// bindings, so they follow a later change of the text size. The three var properties keep the type
// of their source, which lets a test see whether Styles delivers whole numbers; a real property
// would convert them.
const QByteArray kStylesProbe =
    "import QtQuick\nimport ZvCommon\nimport Vey.Utils\n"
    "QtObject {\n"
    "  property real notificationWidth: Styles.geometry.notification.width\n"
    "  property real frameRadius: Styles.geometry.frame.radius\n"
    "  property var borderWidth: Styles.geometry.textInput.borderWidth\n"
    "  property var dialogMargin: Styles.geometry.dialogs.margin\n"
    "  property var rowSpacing: Styles.geometry.dialogs.rowSpacing\n"
    "  property real closeButtonSize: Styles.geometry.notification.closeButtonSize\n"
    "  property font h1: Styles.zv_h1.font\n"
    "  property real h1Line: Styles.zv_h1.lineHeight\n"
    "  property font h6: Styles.zv_h6.font\n"
    "  property font h6Italic: Styles.zv_h6_italic.font\n"
    "  property font button: Styles.zv_button.font\n"
    "  property font bodyBold: Styles.zv_body_1_bold.font\n"
    "  property font small: Styles.fonts.smallFont\n"
    "  property color frameBorder: Styles.colors.frame.border\n"
    "  property int delay: Styles.animations.toolTip.delayMs\n"
    "}\n";

// One probe is created at the start and kept through every size change, so the test covers live
// updates and not just the values at creation.
TEST(Styles, SizesFollowTheTextSize) {
    auto probe = test::createQml(kStylesProbe);
    ASSERT_TRUE(probe);
    {
        // The scope holds Huge, multiplier 2.0, until the block ends. The Medium notification
        // width of 700 becomes 1400, and the h1 size of 24 becomes 48.
        test::TextSizeScope huge(Huge);
        EXPECT_DOUBLE_EQ(probe->property("notificationWidth").toDouble(), 1400);
        EXPECT_EQ(probe->property("h1").value<QFont>().pixelSize(), 48);
        EXPECT_DOUBLE_EQ(probe->property("h1Line").toDouble(), 64);
        EXPECT_DOUBLE_EQ(probe->property("frameRadius").toDouble(), 16);
        EXPECT_DOUBLE_EQ(probe->property("closeButtonSize").toDouble(), 24);
    }
    {
        test::TextSizeScope small(Small);
        // 24 × 0.75 = 18.
        EXPECT_EQ(probe->property("h1").value<QFont>().pixelSize(), 18);
        // Whole-pixel properties although their bindings multiply: 0.75, 9 and 9.
        EXPECT_EQ(probe->property("borderWidth"), QVariant(0));
        EXPECT_EQ(probe->property("dialogMargin"), QVariant(9));
        EXPECT_EQ(probe->property("rowSpacing"), QVariant(9));
        // round(12 × 0.75) = 9.
        EXPECT_EQ(probe->property("small").value<QFont>().pixelSize(), 9);
    }
    // Both scopes have ended, so the text size is Medium again and the width is back at its
    // unscaled 700.
    EXPECT_DOUBLE_EQ(probe->property("notificationWidth").toDouble(), 700);
    EXPECT_EQ(probe->property("delay").toInt(), 400);
}

// The pixel sizes of 14 are those of the Medium text size, so the test depends on earlier ones
// having restored it.
TEST(Styles, Typography) {
    auto probe = test::createQml(kStylesProbe);
    ASSERT_TRUE(probe);
    const QFont h1 = probe->property("h1").value<QFont>();
    EXPECT_EQ(h1.family(), QStringLiteral("Open Sans"));
    // Weights are on Qt's numeric scale, where 300 is light, 500 medium, 600 demi-bold and 700
    // bold.
    EXPECT_EQ(h1.weight(), 300);
    // An exact comparison works for -1, which is a whole number of 64ths; the 0.15 further down is
    // not and needs a tolerance.
    EXPECT_DOUBLE_EQ(h1.letterSpacing(), -1);
    const QFont h6 = probe->property("h6").value<QFont>();
    const QFont h6Italic = probe->property("h6Italic").value<QFont>();
    EXPECT_EQ(h6Italic.pixelSize(), h6.pixelSize());
    // Fonts keep letter spacing in 64ths of a pixel.
    EXPECT_NEAR(h6Italic.letterSpacing(), 0.15, 1.0 / 64);
    EXPECT_EQ(h6Italic.weight(), 500);
    EXPECT_TRUE(h6Italic.italic());
    const QFont button = probe->property("button").value<QFont>();
    EXPECT_EQ(button.weight(), 600);
    EXPECT_EQ(button.capitalization(), QFont::AllUppercase);
    EXPECT_EQ(button.pixelSize(), 14);
    const QFont bold = probe->property("bodyBold").value<QFont>();
    EXPECT_EQ(bold.weight(), 700);
    // QFont derives bold() from the weight: anything above medium counts, so this follows from the
    // 700.
    EXPECT_TRUE(bold.bold());
    EXPECT_EQ(bold.pixelSize(), 14);
}

// The five groups by their colour-group value, against the palette table of the controls.
TEST(Styles, ButtonColourGroups) {
    // The groups are fetched through getColorGroup() as a button would ask for them. 17 matches
    // none of the five values and must give the transparent group's background.
    // FlatButtonColorGroup is not reached by a number, so it is created directly.
    auto probe = test::createQml(
        "import QtQuick\nimport ZvCommon\nimport Vey.Utils\n"
        "QtObject {\n"
        "  function group(type) { return Styles.colors.buttonGroups.getColorGroup(type) }\n"
        "  property QtObject transparentGroup: group(Tessarine.TransparentColorGroup)\n"
        "  property QtObject opaqueGroup: group(Tessarine.OpaqueColorGroup)\n"
        "  property QtObject orangeGroup: group(Tessarine.OrangeColorGroup)\n"
        "  property QtObject greenGroup: group(Tessarine.GreenColorGroup)\n"
        "  property QtObject redGroup: group(Tessarine.RedColorGroup)\n"
        "  property QtObject otherGroup: group(17)\n"
        "  property QtObject flat: FlatButtonColorGroup {}\n"
        "}\n");
    ASSERT_TRUE(probe);
    // Reads one colour by the names of the group and its role. A group that is missing gives an
    // invalid QColor, whose rgba() is opaque black, so it cannot pass for the rows that expect
    // transparent.
    auto colour = [&](const char* group, const char* role) {
        QObject* object = probe->property(group).value<QObject*>();
        return object ? object->property(role).value<QColor>() : QColor();
    };
    // A QColor built from a bare number such as 0x2D373D ignores any alpha in it and is fully
    // opaque.
    const struct {
        const char* group;
        const char* role;
        QColor expected;
    } rows[] = {
        {"transparentGroup", "defaultBackground", test::palette(colors::Zv_white_8)},
        {"transparentGroup", "focusedBorder", test::palette(colors::Zv_blue)},
        {"opaqueGroup", "defaultBackground", QColor(0x2D373D)},
        {"opaqueGroup", "pressedText", test::palette(colors::Zv_blue_light)},
        {"orangeGroup", "disabledBackground", test::palette(colors::Button_background_disabled)},
        {"orangeGroup", "defaultText", test::palette(colors::Zv_orange)},
        {"greenGroup", "disabledText", test::palette(colors::Zv_green_30)},
        {"greenGroup", "hoveredText", test::palette(colors::Green_green)},
        {"redGroup", "defaultBackground", QColor(Qt::transparent)},
        {"redGroup", "focusedBorder", test::palette(colors::White)},
        {"redGroup", "pressedBackground", test::palette(colors::Zv_black_80)},
        {"otherGroup", "defaultBackground", test::palette(colors::Zv_white_8)},
        {"flat", "defaultBackground", QColor(Qt::transparent)},
        {"flat", "hoveredBackground", test::palette(colors::Zv_black_30)},
        {"flat", "defaultText", test::palette(colors::Zv_white_70)},
        {"flat", "focusedBorder", test::palette(colors::Zv_blue)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.group) + "." + row.role);
        // Comparing rgba() checks the four 8-bit channels. QColor's own equality also looks at the
        // colour model and its finer internal values, so it could reject colours that look the
        // same.
        EXPECT_EQ(colour(row.group, row.role).rgba(), row.expected.rgba());
    }
}

// An engine without the palette object: the two literal fallbacks hold, the other palette
// colours are 0.
TEST(Styles, WithoutPaletteTheBordersFallBack) {
    // This engine never went through the manager, so it has no context objects and needs its own
    // import path to find ZvCommon. It is declared before the probe so that the probe is destroyed
    // first.
    QQmlEngine bare;
    bare.addImportPath(QStringLiteral("qrc:/QmlModules"));
    auto probe =
        test::createQml("import QtQuick\nimport ZvCommon\n"
                        "QtObject {\n"
                        "  property color frameBorder: Styles.colors.frame.border\n"
                        "  property color notificationBorder: Styles.colors.notification.border\n"
                        "  property color info: Styles.colors.notification.info\n"
                        "}\n",
                        nullptr, &bare);
    // A missing palette may cost a binding its value but must not keep the object from being
    // created.
    ASSERT_TRUE(probe);
    // The number is in ARGB order: alpha 0x29 is 41 of 255, so the fallback is white at about 16
    // percent.
    EXPECT_EQ(probe->property("frameBorder").value<QColor>().rgba(),
              QColor::fromRgba(0x29FFFFFFu).rgba());
    EXPECT_EQ(probe->property("notificationBorder").value<QColor>().rgba(),
              QColor::fromRgba(0x29FFFFFFu).rgba());
    // Qt::transparent is black with alpha 0, so its rgba() is 0 in every channel.
    EXPECT_EQ(probe->property("info").value<QColor>().rgba(), QColor(Qt::transparent).rgba());
}

} // namespace
} // namespace tessarine
