import QtQuick
import QtQuick.Controls
import Vey.Utils

// The grip between two panes: a bar with three dots, brighter while hovered and pressed.
Item {
    id: handle

    property int handleThickness: 4
    property int handleLength: 48
    property var orientation: parent ? parent.orientation : Qt.Horizontal
    readonly property bool horizontal: orientation === Qt.Horizontal

    implicitWidth: horizontal ? handleThickness : (parent ? parent.width : 0)
    implicitHeight: horizontal ? (parent ? parent.height : 0) : handleThickness

    Rectangle {
        id: bar
        anchors.centerIn: parent
        width: handle.horizontal ? handle.handleThickness : handle.handleLength
        height: handle.horizontal ? handle.handleLength : handle.handleThickness
        color: handle.SplitHandle.pressed ? colorHelper.color(Tessarine.Zv_white_70)
             : handle.SplitHandle.hovered ? colorHelper.color(Tessarine.Zv_black_50)
             : colorHelper.color(Tessarine.Zv_black_30)

        Repeater {
            model: [-1, 0, 1]
            Rectangle {
                readonly property real side: handle.handleThickness / 2
                width: side
                height: side
                x: (bar.width - side) / 2 + (handle.horizontal ? 0 : modelData * 2 * side)
                y: (bar.height - side) / 2 + (handle.horizontal ? modelData * 2 * side : 0)
                color: handle.SplitHandle.pressed ? colorHelper.color(Tessarine.Zv_black_80)
                     : handle.SplitHandle.hovered ? colorHelper.color(Tessarine.Zv_white_70)
                     : colorHelper.color(Tessarine.Zv_white_30)
            }
        }
    }
}
