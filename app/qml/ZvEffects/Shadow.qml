import QtQuick
import Qt5Compat.GraphicalEffects

// A drop shadow behind the source. blur runs from 0 to 1 (of a 32 pixel radius), as the
// shadow of Qt's later multi-effect does.
Item {
    property Item source
    property color color: "#80000000"
    property real blur: 0.3
    property real offsetX: 0
    property real offsetY: 0

    DropShadow {
        anchors.fill: parent
        visible: GraphicsInfo.api !== GraphicsInfo.Software
        source: parent.source
        color: parent.color
        radius: Math.round(parent.blur * 32)
        samples: 2 * radius + 1
        horizontalOffset: parent.offsetX
        verticalOffset: parent.offsetY
        transparentBorder: true
    }
}
