import QtQuick
import Vey.Utils

// A one-line horizontal rule, solid or dashed, in the focus colour while selected.
Canvas {
    id: border

    property bool isSelected: false
    property bool isDashed: false
    property int lineWidth: 2
    property color borderColor: colorHelper.color(Tessarine.Slate_grey_800)
    property color focusColor: colorHelper.color(Tessarine.Zv_blue)
    property color color: isSelected ? focusColor : borderColor

    width: parent ? parent.width : 0
    height: 2

    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        ctx.strokeStyle = border.color
        ctx.lineWidth = border.lineWidth
        ctx.setLineDash(border.isDashed ? [3, 2] : [])
        ctx.beginPath()
        ctx.moveTo(0, 0)
        ctx.lineTo(width, 0)
        ctx.stroke()
    }
    onColorChanged: requestPaint()
    onIsDashedChanged: requestPaint()
    onLineWidthChanged: requestPaint()
}
