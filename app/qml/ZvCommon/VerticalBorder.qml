import QtQuick
import Vey.Utils

// A one-line vertical rule, solid or dashed, in the focus colour while selected.
Canvas {
    id: border

    property bool isSelected: false
    property bool isDashed: false
    property color borderColor: colorHelper.color(Tessarine.Slate_grey_800)
    property color focusColor: colorHelper.color(Tessarine.Zv_blue)
    property color color: isSelected ? focusColor : borderColor

    height: parent ? parent.height : 0
    width: 1

    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        ctx.strokeStyle = border.color
        ctx.lineWidth = 2
        ctx.setLineDash(border.isDashed ? [5, 2] : [])
        ctx.beginPath()
        ctx.moveTo(0, 0)
        ctx.lineTo(0, height)
        ctx.stroke()
    }
    onColorChanged: requestPaint()
    onIsDashedChanged: requestPaint()
}
