import QtQuick
import Vey.Utils

// The ring handle of a slider bar.
Canvas {
    id: handle

    property color handleColor: "white"
    readonly property real multiplier: typeof fontSizes !== "undefined" && fontSizes ? fontSizes.fontMultiplier : 1

    objectName: "slider-handle"
    implicitWidth: Styles.geometry.slider.handleDiameter
    implicitHeight: Styles.geometry.slider.handleDiameter

    onHandleColorChanged: requestPaint()
    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        ctx.strokeStyle = handleColor
        ctx.lineWidth = 2 * multiplier
        ctx.beginPath()
        ctx.arc(width / 2, height / 2, 0.4 * Math.min(width, height), 0, 2 * Math.PI)
        ctx.stroke()
    }
}
