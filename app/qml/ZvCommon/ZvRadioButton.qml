import QtQuick
import QtQuick.Controls
import Vey.Utils

// A radio button with the application's ring and dot, coloured by state.
RadioButton {
    id: radio

    readonly property real multiplier: fontSizes.fontMultiplier
    readonly property string colorState: down ? "pressed"
        : hovered && enabled ? "active"
        : activeFocus && enabled ? "focused"
        : !enabled ? "disabled" : "default"
    readonly property color indicatorBackground: colorState === "pressed" ? colorHelper.color(Tessarine.Zv_black_80)
        : colorState === "active" ? colorHelper.color(Tessarine.Zv_black_30) : "transparent"
    readonly property color ringColor: colorState === "pressed" ? colorHelper.color(Tessarine.Notification_info)
        : colorHelper.color(Tessarine.White)
    readonly property real stateOpacity: colorState === "disabled" ? 0.3 : 1

    topPadding: 0
    bottomPadding: 0
    topInset: 0
    bottomInset: 0

    indicator: Rectangle {
        id: indicatorCircle
        readonly property real diameter: 24 * radio.multiplier
        width: diameter
        height: diameter
        radius: diameter / 2
        x: radio.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        color: radio.indicatorBackground

        Rectangle {
            id: ring
            readonly property real diameter: indicatorCircle.diameter / 2
            anchors.centerIn: parent
            width: diameter
            height: diameter
            radius: diameter / 2
            color: "transparent"
            border.width: diameter / 6
            border.color: radio.ringColor
            opacity: radio.stateOpacity

            Rectangle {
                anchors.centerIn: parent
                width: ring.diameter / 3
                height: width
                radius: width / 2
                color: radio.ringColor
                visible: radio.checked
            }
        }
    }
    contentItem: ZvLabel {
        style: Styles.zv_body_1
        text: radio.text
        color: colorHelper.color(Tessarine.White)
        opacity: radio.stateOpacity
        verticalAlignment: Text.AlignVCenter
        leftPadding: radio.indicator.width + 16 * radio.multiplier
    }
}
