import QtQuick
import Vey.Utils

// A one-line horizontal rule, solid or dashed, in the focus colour while selected. The line is
// centred on the top edge, so what of it lies inside the rule shows. A solid rule is a plain
// rectangle; the canvas of a dashed one is made only while it is dashed: list rows carry
// several rules each, and a canvas for every rule made each row dear to build.
Item {
    id: border

    property bool isSelected: false
    property bool isDashed: false
    property int lineWidth: 2
    property color borderColor: colorHelper.color(Tessarine.Slate_grey_800)
    property color focusColor: colorHelper.color(Tessarine.Zv_blue)
    property color color: isSelected ? focusColor : borderColor

    width: parent ? parent.width : 0
    height: 2

    Rectangle {
        visible: !border.isDashed
        width: parent.width
        height: Math.min(border.lineWidth / 2, border.height)
        color: border.color
    }
    Loader {
        anchors.fill: parent
        active: border.isDashed
        sourceComponent: Canvas {
            readonly property color color: border.color
            readonly property int lineWidth: border.lineWidth

            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                ctx.strokeStyle = color
                ctx.lineWidth = lineWidth
                ctx.setLineDash([3, 2])
                ctx.beginPath()
                ctx.moveTo(0, 0)
                ctx.lineTo(width, 0)
                ctx.stroke()
            }
            onColorChanged: requestPaint()
            onLineWidthChanged: requestPaint()
        }
    }
}
