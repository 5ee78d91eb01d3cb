import QtQuick
import Vey.Utils

// A one-line vertical rule, solid or dashed, in the focus colour while selected. The line is
// centred on the left edge, so what of it lies inside the rule shows. A solid rule is a plain
// rectangle; the canvas of a dashed one is made only while it is dashed: list rows carry
// several rules each, and a canvas for every rule made each row dear to build.
Item {
    id: border

    property bool isSelected: false
    property bool isDashed: false
    property color borderColor: colorHelper.color(Tessarine.Slate_grey_800)
    property color focusColor: colorHelper.color(Tessarine.Zv_blue)
    property color color: isSelected ? focusColor : borderColor

    height: parent ? parent.height : 0
    width: 1

    Rectangle {
        visible: !border.isDashed
        width: Math.min(1, border.width)
        height: parent.height
        color: border.color
    }
    Loader {
        anchors.fill: parent
        active: border.isDashed
        sourceComponent: Canvas {
            readonly property color color: border.color

            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                ctx.strokeStyle = color
                ctx.lineWidth = 2
                ctx.setLineDash([5, 2])
                ctx.beginPath()
                ctx.moveTo(0, 0)
                ctx.lineTo(0, height)
                ctx.stroke()
            }
            onColorChanged: requestPaint()
        }
    }
}
