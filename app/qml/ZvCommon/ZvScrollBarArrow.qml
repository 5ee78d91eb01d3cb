import QtQuick
import Vey.Utils

// One arrow button of a ZvScrollBar; the bar decides hover and press.
Rectangle {
    id: arrow

    property bool hovered: false
    property var orientation: Qt.Vertical
    property bool pressed: false
    property bool isFirst: true

    readonly property bool vertical: orientation === Qt.Vertical

    color: pressed ? colorHelper.color(Tessarine.Zv_black_80)
                   : hovered ? colorHelper.color(Tessarine.Zv_black_30)
                             : colorHelper.color(Tessarine.Zv_black_15)

    ZvIcon {
        objectName: "arrowIcon"
        anchors.centerIn: parent
        baseWidth: arrow.vertical ? 0.75 * arrow.width : 0.5 * arrow.height
        baseHeight: arrow.vertical ? 0.5 * arrow.width : 0.75 * arrow.height
        color: arrow.pressed ? colorHelper.color(Tessarine.Blue)
                             : arrow.hovered ? colorHelper.color(Tessarine.White)
                                             : colorHelper.color(Tessarine.Zv_white_70)
        source: arrow.vertical ? (arrow.isFirst ? "qrc:/icons/scroll_up.svg" : "qrc:/icons/scroll_down.svg")
                               : (arrow.isFirst ? "qrc:/icons/scroll_left.svg" : "qrc:/icons/scroll_right.svg")
    }
}
