import QtQuick
import QtQuick.Controls
import Vey.Utils

// A slider with a thin groove, a ring handle and a marker over the neutral value.
Slider {
    id: bar

    property bool showNeutralMarker: true
    property real neutral: 0.5
    readonly property real handleWidth: Styles.geometry.slider.handleDiameter
    readonly property real neutralRelative: to === from ? 0 : Math.max(0, Math.min(1, (neutral - from) / (to - from)))

    readonly property bool barHovered: hoverArea.containsMouse
    readonly property string colorState: !enabled ? "disabled"
                                       : activeFocus ? "focused"
                                       : barHovered ? "hovering" : "normal"
    readonly property color fillColor: colorState === "disabled" ? colorHelper.color(Tessarine.Slate_grey_600)
                                     : colorState === "focused" ? colorHelper.color(Tessarine.White)
                                     : colorState === "hovering" ? colorHelper.color(Tessarine.Slate_grey_100)
                                     : colorHelper.color(Tessarine.Slate_grey_300)
    readonly property color grooveColor: colorState === "focused" || colorState === "hovering"
                                         ? colorHelper.color(Tessarine.Very_dark_navy_blue)
                                         : colorHelper.color(Tessarine.Opaque_frame_1)
    readonly property color handleColor: colorState === "disabled" ? colorHelper.color(Tessarine.Slate_grey_300)
                                       : colorState === "focused" ? colorHelper.color(Tessarine.Zv_blue)
                                       : colorState === "hovering" ? colorHelper.color(Tessarine.White)
                                       : colorHelper.color(Tessarine.Grey_lighter)
    readonly property color markerColor: colorState === "focused" ? colorHelper.color(Tessarine.Zv_blue)
                                       : colorState === "hovering" ? colorHelper.color(Tessarine.Slate_grey_100)
                                       : colorState === "disabled" ? colorHelper.color(Tessarine.Slate_grey_600)
                                       : colorHelper.color(Tessarine.Slate_grey_300)

    objectName: "slider-bar"
    from: 0.0
    to: 1.0
    snapMode: Slider.SnapAlways
    live: true
    focusPolicy: Qt.StrongFocus
    activeFocusOnTab: true

    background: Item {
        implicitWidth: 200
        implicitHeight: Styles.geometry.slider.handleDiameter
        Rectangle {
            id: groove
            objectName: "groove"
            x: bar.leftPadding + bar.handleWidth / 2
            y: bar.topPadding + (bar.availableHeight - height) / 2
            width: Math.max(0, bar.availableWidth - bar.handleWidth)
            height: Styles.geometry.slider.barHeight
            radius: Styles.geometry.slider.barRadius
            color: bar.grooveColor
            Rectangle {
                objectName: "fill"
                width: Math.max(groove.height, bar.visualPosition * groove.width)
                height: parent.height
                radius: parent.radius
                color: bar.fillColor
            }
        }
        Canvas {
            id: marker
            objectName: "neutralMarker"
            visible: bar.showNeutralMarker
            width: Styles.geometry.slider.centerMarkerWidth
            height: width / 2
            x: bar.leftPadding + (bar.handleWidth - width) / 2 + bar.neutralRelative * (bar.availableWidth - bar.handleWidth)
            y: bar.topPadding + bar.availableHeight / 2 - (bar.handleWidth + height) / 2 - height
            property color fill: bar.markerColor
            onFillChanged: requestPaint()
            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                ctx.fillStyle = fill
                ctx.beginPath()
                ctx.moveTo(0, 0)
                ctx.lineTo(width, 0)
                ctx.lineTo(width / 2, height)
                ctx.closePath()
                ctx.fill()
            }
        }
    }

    handle: ZvSliderHandle {
        objectName: bar.objectName === "slider-bar" ? "slider-handle"
                  : bar.objectName !== "" ? bar.objectName + "-handle" : ""
        x: bar.leftPadding + bar.visualPosition * (bar.availableWidth - width)
        y: bar.topPadding + (bar.availableHeight - height) / 2
        handleColor: bar.handleColor
    }

    MouseArea {
        id: hoverArea
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }
}
