import QtQuick
import Vey.Utils

// A frame whose corners are rounded one by one.
ZvFrame {
    id: frame

    property bool roundTopLeft: false
    property bool roundTopRight: false
    property bool roundBottomRight: false
    property bool roundBottomLeft: false
    property color backgroundColor: colorHelper.color(Tessarine.Zv_white_8)

    color: "transparent"

    Canvas {
        id: canvas
        anchors.fill: parent
        onPaint: {
            var ctx = getContext("2d")
            var w = width, h = height, r = Math.min(frame.radius, w / 2, h / 2)
            ctx.reset()
            ctx.fillStyle = frame.backgroundColor
            ctx.beginPath()
            if (frame.roundTopLeft) { ctx.moveTo(0, r); ctx.quadraticCurveTo(0, 0, r, 0) } else ctx.moveTo(0, 0)
            if (frame.roundTopRight) { ctx.lineTo(w - r, 0); ctx.quadraticCurveTo(w, 0, w, r) } else ctx.lineTo(w, 0)
            if (frame.roundBottomRight) { ctx.lineTo(w, h - r); ctx.quadraticCurveTo(w, h, w - r, h) } else ctx.lineTo(w, h)
            if (frame.roundBottomLeft) { ctx.lineTo(r, h); ctx.quadraticCurveTo(0, h, 0, h - r) } else ctx.lineTo(0, h)
            ctx.closePath()
            ctx.fill()
        }
    }
    onWidthChanged: canvas.requestPaint()
    onHeightChanged: canvas.requestPaint()
    onBackgroundColorChanged: canvas.requestPaint()
    onRadiusChanged: canvas.requestPaint()
    onRoundTopLeftChanged: canvas.requestPaint()
    onRoundTopRightChanged: canvas.requestPaint()
    onRoundBottomRightChanged: canvas.requestPaint()
    onRoundBottomLeftChanged: canvas.requestPaint()
}
