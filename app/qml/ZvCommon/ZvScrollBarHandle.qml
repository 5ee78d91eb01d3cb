import QtQuick
import Vey.Utils

// The handle of a ZvScrollBar: a rounded bar with a grip of six dots.
Rectangle {
    id: handle

    property int handleHeight: 100
    property int handleWidth: 12
    property bool hovered: false
    property bool pressed: false
    property var orientation: Qt.Vertical

    readonly property bool vertical: orientation === Qt.Vertical

    implicitWidth: handleWidth
    implicitHeight: handleHeight
    radius: 5
    color: pressed ? colorHelper.color(Tessarine.White)
                   : hovered ? colorHelper.color(Tessarine.Zv_white_70)
                             : colorHelper.color(Tessarine.Zv_white_30)

    Grid {
        objectName: "grip"
        anchors.centerIn: parent
        columns: handle.vertical ? 2 : 3
        columnSpacing: handle.vertical ? 2 : 4
        rowSpacing: handle.vertical ? 4 : 2
        Repeater {
            model: 6
            Rectangle {
                width: 2
                height: 2
                color: handle.pressed ? colorHelper.color(Tessarine.Zv_black_80)
                                      : colorHelper.color(Tessarine.Zv_black_50)
            }
        }
    }
}
