pragma Singleton
import QtQuick
import Vey.Utils

// Shared geometry, colours, button colour groups and fonts of the QML controls. Sizes are a
// base value times the text size's multiplier, so they follow the operator's text size.
QtObject {
    id: styles

    readonly property real m: typeof fontSizes !== "undefined" && fontSizes ? fontSizes.fontMultiplier : 1
    readonly property bool hasPalette: typeof colorHelper !== "undefined" && !!colorHelper

    // The palette colour of the code, or transparent while there is no palette.
    function paletteColor(code) { return hasPalette ? colorHelper.color(code) : "transparent" }

    readonly property QtObject geometry: QtObject {
        readonly property QtObject frame: QtObject {
            readonly property real border: 1
            readonly property real margin: 8 * styles.m
            readonly property real padding: 8 * styles.m
            readonly property real spacing: 6 * styles.m
            readonly property real radius: 8 * styles.m
        }
        readonly property QtObject slider: QtObject {
            readonly property real barHeight: 3 * styles.m
            readonly property real barRadius: 2 * styles.m
            readonly property real centerMarkerWidth: 9 * styles.m
            readonly property real handleDiameter: 14 * styles.m
        }
        readonly property QtObject notification: QtObject {
            readonly property real border: 1
            readonly property real margin: 8 * styles.m
            readonly property real height: 70 * styles.m
            readonly property real width: 700 * styles.m
            readonly property real radius: 6 * styles.m
            readonly property real iconSize: 40 * styles.m
            readonly property real closeButtonSize: 24
            readonly property real spacing: 10 * styles.m
            readonly property QtObject statusBar: QtObject {
                readonly property real height: 18 * styles.m
                readonly property real width: 40 * styles.m
                readonly property real spacing: 4 * styles.m
                readonly property real iconSize: 12 * styles.m
            }
        }
        readonly property QtObject list: QtObject {
            readonly property real rowSpacing: 1 * styles.m
            readonly property real largeRowSpacing: 6 * styles.m
            readonly property real rowMargin: 10 * styles.m
            readonly property real headerHeight: 30 * styles.m
            readonly property real headerIconWidth: 16 * styles.m
            readonly property real headerIconHeight: 16 * styles.m
        }
        readonly property QtObject loadingIndicator: QtObject {
            readonly property real spacing: 10 * styles.m
        }
        readonly property QtObject textInput: QtObject {
            readonly property real verticalMargin: 2 * styles.m
            readonly property real horizontalMargin: 8 * styles.m
            readonly property real radius: 3 * styles.m
            readonly property int borderWidth: 1 * styles.m
        }
        readonly property QtObject shrinkableItem: QtObject {
            readonly property real buttonWidth: 140 * styles.m
            readonly property real buttonHeight: 40 * styles.m
            readonly property real leftPadding: 28 * styles.m
            readonly property real highlightWidth: 3 * styles.m
        }
        readonly property QtObject sidePanel: QtObject {
            readonly property int iconSize: 14
            readonly property int indicatorSize: 5
        }
        readonly property QtObject adjustments: QtObject {
            readonly property int leftMargin: 20
            readonly property int componentHeight: 40
        }
        readonly property QtObject progressBar: QtObject {
            readonly property real height: 6 * styles.m
            readonly property real radius: 4 * styles.m
        }
        readonly property QtObject scrollBars: QtObject {
            readonly property int verticalWidth: 12
            readonly property int horizontalHeight: 12
        }
        readonly property QtObject dialogs: QtObject {
            readonly property int rowSpacing: 12 * styles.m
            readonly property int margin: 12 * styles.m
        }
        readonly property QtObject sideDrawer: QtObject {
            readonly property int unitCardSpacing: 8
            readonly property int unitContentSpacing: 6
            readonly property int playerCardMargins: 4
            readonly property int playerCardSpacing: 6
            readonly property int playerCardPlaybackStatusIconSize: 10
            readonly property int playerCardEndActionIconSize: 12
            readonly property int playerCardHeight: 80
            readonly property int playerCardRadius: 6
        }
    }

    readonly property QtObject animations: QtObject {
        readonly property QtObject toolTip: QtObject {
            readonly property int delayMs: 400
        }
    }

    readonly property QtObject colors: QtObject {
        readonly property color text: "#FFFFFF"
        readonly property QtObject frame: QtObject {
            readonly property color background_1: "#1B262D"
            readonly property color background_2: "#242F35"
            readonly property color background_3: "#08141B"
            readonly property color border: styles.hasPalette ? colorHelper.color(Tessarine.Zv_frame_border) : "#29FFFFFF"
            readonly property color dropShadow: colorHelper.color(Tessarine.Zv_black_30)
        }
        readonly property QtObject list: QtObject {
            readonly property color header: "#172026"
            readonly property color rowEven: "#2D373D"
            readonly property color rowOdd: "#353F45"
            readonly property color selected: "#2185D0"
        }
        readonly property QtObject notification: QtObject {
            readonly property color background: styles.paletteColor(Tessarine.Notification_background)
            readonly property color border: styles.hasPalette ? colorHelper.color(Tessarine.Notification_border) : "#29FFFFFF"
            readonly property color info: styles.paletteColor(Tessarine.Notification_info)
            readonly property color warning: styles.paletteColor(Tessarine.Notification_warning)
            readonly property color error: styles.paletteColor(Tessarine.Notification_error)
            readonly property color checked: styles.paletteColor(Tessarine.Notification_checked)
        }
        readonly property QtObject buttonGroups: QtObject {
            readonly property ButtonColorGroup defaultTransparent: ButtonColorGroup {
                defaultBackground: styles.paletteColor(Tessarine.Zv_white_8)
                disabledBackground: styles.paletteColor(Tessarine.Zv_white_4)
                focusedBackground: styles.paletteColor(Tessarine.Zv_white_16)
                hoveredBackground: styles.paletteColor(Tessarine.Zv_white_16)
                pressedBackground: styles.paletteColor(Tessarine.Zv_black_80)
                defaultText: styles.paletteColor(Tessarine.Zv_white_70)
                disabledText: styles.paletteColor(Tessarine.Button_text_disabled)
                focusedText: styles.paletteColor(Tessarine.White)
                hoveredText: styles.paletteColor(Tessarine.White)
                pressedText: styles.paletteColor(Tessarine.White)
                defaultBorder: styles.paletteColor(Tessarine.Transparent)
                disabledBorder: styles.paletteColor(Tessarine.Transparent)
                focusedBorder: styles.paletteColor(Tessarine.Zv_blue)
                hoveredBorder: styles.paletteColor(Tessarine.Transparent)
                pressedBorder: styles.paletteColor(Tessarine.Transparent)
            }
            readonly property ButtonColorGroup defaultOpaque: ButtonColorGroup {
                defaultBackground: "#2D373D"
                disabledBackground: "#202B32"
                focusedBackground: "#40494F"
                hoveredBackground: "#40494F"
                pressedBackground: styles.paletteColor(Tessarine.Zv_black_80)
                defaultText: styles.paletteColor(Tessarine.Zv_white_70)
                disabledText: styles.paletteColor(Tessarine.Button_text_disabled)
                focusedText: styles.paletteColor(Tessarine.White)
                hoveredText: styles.paletteColor(Tessarine.White)
                pressedText: styles.paletteColor(Tessarine.Zv_blue_light)
                defaultBorder: styles.paletteColor(Tessarine.Transparent)
                disabledBorder: styles.paletteColor(Tessarine.Transparent)
                focusedBorder: styles.paletteColor(Tessarine.Zv_blue)
                hoveredBorder: styles.paletteColor(Tessarine.Transparent)
                pressedBorder: styles.paletteColor(Tessarine.Transparent)
            }
            readonly property ButtonColorGroup orange: ButtonColorGroup {
                defaultBackground: styles.paletteColor(Tessarine.Zv_orange_10)
                disabledBackground: styles.paletteColor(Tessarine.Button_background_disabled)
                focusedBackground: styles.paletteColor(Tessarine.Zv_orange_20)
                hoveredBackground: styles.paletteColor(Tessarine.Zv_orange_20)
                pressedBackground: styles.paletteColor(Tessarine.Zv_black_80)
                defaultText: styles.paletteColor(Tessarine.Zv_orange)
                disabledText: styles.paletteColor(Tessarine.Button_text_disabled)
                focusedText: styles.paletteColor(Tessarine.Zv_orange)
                hoveredText: styles.paletteColor(Tessarine.Zv_orange)
                pressedText: styles.paletteColor(Tessarine.White)
                defaultBorder: styles.paletteColor(Tessarine.Transparent)
                disabledBorder: styles.paletteColor(Tessarine.Transparent)
                focusedBorder: styles.paletteColor(Tessarine.White)
                hoveredBorder: styles.paletteColor(Tessarine.Transparent)
                pressedBorder: styles.paletteColor(Tessarine.Transparent)
            }
            readonly property ButtonColorGroup green: ButtonColorGroup {
                defaultBackground: styles.paletteColor(Tessarine.Zv_green_10)
                disabledBackground: styles.paletteColor(Tessarine.Zv_green_3)
                focusedBackground: styles.paletteColor(Tessarine.Zv_green_20)
                hoveredBackground: styles.paletteColor(Tessarine.Zv_green_20)
                pressedBackground: styles.paletteColor(Tessarine.Zv_black_80)
                defaultText: styles.paletteColor(Tessarine.Green_green)
                disabledText: styles.paletteColor(Tessarine.Zv_green_30)
                focusedText: styles.paletteColor(Tessarine.Green_green)
                hoveredText: styles.paletteColor(Tessarine.Green_green)
                pressedText: styles.paletteColor(Tessarine.White)
                defaultBorder: styles.paletteColor(Tessarine.Transparent)
                disabledBorder: styles.paletteColor(Tessarine.Transparent)
                focusedBorder: styles.paletteColor(Tessarine.White)
                hoveredBorder: styles.paletteColor(Tessarine.Transparent)
                pressedBorder: styles.paletteColor(Tessarine.Transparent)
            }
            readonly property ButtonColorGroup red: ButtonColorGroup {
                defaultBackground: "transparent"
                disabledBackground: styles.paletteColor(Tessarine.Zv_red_3)
                focusedBackground: styles.paletteColor(Tessarine.Zv_red_20)
                hoveredBackground: styles.paletteColor(Tessarine.Zv_red_20)
                pressedBackground: styles.paletteColor(Tessarine.Zv_black_80)
                defaultText: styles.paletteColor(Tessarine.Red_red)
                disabledText: styles.paletteColor(Tessarine.Zv_red_30)
                focusedText: styles.paletteColor(Tessarine.Red_red)
                hoveredText: styles.paletteColor(Tessarine.Red_red)
                pressedText: styles.paletteColor(Tessarine.White)
                defaultBorder: styles.paletteColor(Tessarine.Transparent)
                disabledBorder: styles.paletteColor(Tessarine.Transparent)
                focusedBorder: styles.paletteColor(Tessarine.White)
                hoveredBorder: styles.paletteColor(Tessarine.Transparent)
                pressedBorder: styles.paletteColor(Tessarine.Transparent)
            }

            function getColorGroup(type) {
                switch (type) {
                case Tessarine.TransparentColorGroup: return defaultTransparent
                case Tessarine.OpaqueColorGroup: return defaultOpaque
                case Tessarine.OrangeColorGroup: return orange
                case Tessarine.GreenColorGroup: return green
                case Tessarine.RedColorGroup: return red
                }
                return defaultTransparent
            }
        }
    }

    function typeface(weight, size, spacing, extra) {
        var traitsOf = { family: "Open Sans", weight: weight, pixelSize: Math.round(size * m),
                     letterSpacing: spacing }
        for (var key in extra)
            traitsOf[key] = extra[key]
        return Qt.font(traitsOf)
    }
    // A variant of a base entry: its family, size, spacing and line height, other traits.
    function fontVariant(base, traits) {
        var traitsOf = { family: base.font.family, weight: base.font.weight,
                     pixelSize: base.font.pixelSize, letterSpacing: base.font.letterSpacing }
        for (var key in traits)
            traitsOf[key] = traits[key]
        return Qt.font(traitsOf)
    }

    readonly property QtObject zv_h1: QtObject { readonly property font font: styles.typeface(300, 24, -1, {}); readonly property real lineHeight: 32 * styles.m }
    readonly property QtObject zv_h2: QtObject { readonly property font font: styles.typeface(300, 22, -0.5, {}); readonly property real lineHeight: 30 * styles.m }
    readonly property QtObject zv_h3: QtObject { readonly property font font: styles.typeface(400, 20, 0, {}); readonly property real lineHeight: 26 * styles.m }
    readonly property QtObject zv_h4: QtObject { readonly property font font: styles.typeface(400, 18, 0, {}); readonly property real lineHeight: 24 * styles.m }
    readonly property QtObject zv_h5: QtObject { readonly property font font: styles.typeface(400, 16, 0.18, {}); readonly property real lineHeight: 20 * styles.m }
    readonly property QtObject zv_h6: QtObject { readonly property font font: styles.typeface(400, 15, 0.15, {}); readonly property real lineHeight: 20 * styles.m }
    readonly property QtObject zv_button: QtObject { readonly property font font: styles.typeface(600, 14, 1, { capitalization: Font.AllUppercase }); readonly property real lineHeight: 16 * styles.m }
    readonly property QtObject zv_body_1: QtObject { readonly property font font: styles.typeface(400, 14, 0, {}); readonly property real lineHeight: 18 * styles.m }
    readonly property QtObject zv_body_2: QtObject { readonly property font font: styles.typeface(400, 12, 0, {}); readonly property real lineHeight: 16 * styles.m }

    readonly property QtObject zv_h1_italic: QtObject { readonly property font font: styles.fontVariant(styles.zv_h1, { italic: true }); readonly property real lineHeight: styles.zv_h1.lineHeight }
    readonly property QtObject zv_h2_italic: QtObject { readonly property font font: styles.fontVariant(styles.zv_h2, { italic: true }); readonly property real lineHeight: styles.zv_h2.lineHeight }
    readonly property QtObject zv_h3_italic: QtObject { readonly property font font: styles.fontVariant(styles.zv_h3, { italic: true }); readonly property real lineHeight: styles.zv_h3.lineHeight }
    readonly property QtObject zv_h4_italic: QtObject { readonly property font font: styles.fontVariant(styles.zv_h4, { italic: true }); readonly property real lineHeight: styles.zv_h4.lineHeight }
    readonly property QtObject zv_h5_italic: QtObject { readonly property font font: styles.fontVariant(styles.zv_h5, { italic: true }); readonly property real lineHeight: styles.zv_h5.lineHeight }
    readonly property QtObject zv_h6_italic: QtObject { readonly property font font: styles.fontVariant(styles.zv_h6, { weight: 500, italic: true }); readonly property real lineHeight: styles.zv_h6.lineHeight }
    readonly property QtObject zv_h6_semibold: QtObject { readonly property font font: styles.fontVariant(styles.zv_h6, { weight: 600 }); readonly property real lineHeight: styles.zv_h6.lineHeight }
    readonly property QtObject zv_body_1_italic: QtObject { readonly property font font: styles.fontVariant(styles.zv_body_1, { italic: true }); readonly property real lineHeight: styles.zv_body_1.lineHeight }
    readonly property QtObject zv_body_2_italic: QtObject { readonly property font font: styles.fontVariant(styles.zv_body_2, { italic: true }); readonly property real lineHeight: styles.zv_body_2.lineHeight }
    readonly property QtObject zv_body_1_semibold: QtObject { readonly property font font: styles.fontVariant(styles.zv_body_1, { weight: 600 }); readonly property real lineHeight: styles.zv_body_1.lineHeight }
    readonly property QtObject zv_body_2_semibold: QtObject { readonly property font font: styles.fontVariant(styles.zv_body_2, { weight: 600 }); readonly property real lineHeight: styles.zv_body_2.lineHeight }
    readonly property QtObject zv_body_1_bold: QtObject { readonly property font font: styles.fontVariant(styles.zv_body_1, { weight: 700, bold: true }); readonly property real lineHeight: styles.zv_body_1.lineHeight }
    readonly property QtObject zv_body_2_bold: QtObject { readonly property font font: styles.fontVariant(styles.zv_body_2, { weight: 700, bold: true }); readonly property real lineHeight: styles.zv_body_2.lineHeight }

    // The older set that new components do not use; no family, so the application font's.
    readonly property QtObject fonts: QtObject {
        readonly property font reallySmallFont: Qt.font({ pixelSize: Math.round(10 * styles.m), bold: false })
        readonly property font smallFont: Qt.font({ pixelSize: Math.round(12 * styles.m), weight: Font.Light })
        readonly property font mediumFont: Qt.font({ pixelSize: Math.round(18 * styles.m), weight: Font.Light })
        readonly property font mediumBoldFont: Qt.font({ pixelSize: Math.round(18 * styles.m), bold: true })
    }
}
