import QtQuick
import QtQuick.Controls
import QtQuick.Shapes

// A tab whose outer top corners round off at the ends of its bar.
TabButton {
    id: tab

    readonly property int index: TabBar.index
    readonly property bool isFirstTab: index === 0
    readonly property bool isLastTab: TabBar.tabBar ? index === TabBar.tabBar.count - 1 : false

    width: implicitWidth
    implicitHeight: 40

    contentItem: ZvLabel {
        style: Styles.zv_h4
        text: tab.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: tab.checked ? Colors.zv_white : Colors.zv_white_70
    }
    background: Shape {
        id: shape
        readonly property real leftRadius: tab.isFirstTab ? 8 : 0
        readonly property real rightRadius: tab.isLastTab ? 8 : 0
        ShapePath {
            strokeWidth: -1
            strokeColor: "transparent"
            fillColor: tab.checked ? Colors.zv_white_4 : "transparent"
            startX: 0; startY: shape.height
            PathLine { x: 0; y: shape.leftRadius }
            PathArc { x: shape.leftRadius; y: 0; radiusX: shape.leftRadius; radiusY: shape.leftRadius }
            PathLine { x: shape.width - shape.rightRadius; y: 0 }
            PathArc { x: shape.width; y: shape.rightRadius; radiusX: shape.rightRadius; radiusY: shape.rightRadius }
            PathLine { x: shape.width; y: shape.height }
            PathLine { x: 0; y: shape.height }
        }
    }
}
