import QtQuick
import Vey.Utils

// A button without a background of its own until hovered; the rest as the transparent group.
ButtonColorGroup {
    readonly property QtObject base: Styles.colors.buttonGroups.defaultTransparent

    defaultBackground: colorHelper.color(Tessarine.Transparent)
    disabledBackground: colorHelper.color(Tessarine.Transparent)
    focusedBackground: base.focusedBackground
    hoveredBackground: colorHelper.color(Tessarine.Zv_black_30)
    pressedBackground: base.pressedBackground
    defaultText: base.defaultText
    disabledText: base.disabledText
    focusedText: base.focusedText
    hoveredText: base.hoveredText
    pressedText: base.pressedText
    defaultBorder: base.defaultBorder
    disabledBorder: colorHelper.color(Tessarine.Transparent)
    focusedBorder: base.focusedBorder
    hoveredBorder: base.hoveredBorder
    pressedBorder: base.pressedBorder
}
