import QtQuick
import QtQuick.Controls

// Text in one of the typography styles of Styles (the body style when none is given).
Label {
    textFormat: Text.PlainText
    property var style: null

    readonly property var effectiveStyle: style ? style : Styles.zv_body_1
    font: effectiveStyle.font
    lineHeight: effectiveStyle.lineHeight
    lineHeightMode: Text.FixedHeight
    color: enabled ? Colors.zv_white : Colors.zv_white_50
}
