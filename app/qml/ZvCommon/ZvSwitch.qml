import QtQuick
import Vey.Utils

// The ON/OFF switch: a knob that slides to the right while checked.
Item {
    id: zvSwitch

    property bool checked: false
    signal toggled(bool state)

    readonly property real multiplier: fontSizes.fontMultiplier
    implicitWidth: 48 * multiplier
    implicitHeight: 24 * multiplier

    Rectangle {
        anchors.fill: parent
        radius: 3
        color: colorHelper.color(Tessarine.Zv_black_30)
        border.width: 1
        border.color: colorHelper.color(Tessarine.Zv_black_50)
    }
    Rectangle {
        id: knob
        objectName: "knob"
        implicitWidth: 28 * zvSwitch.multiplier
        implicitHeight: 22 * zvSwitch.multiplier
        width: implicitWidth
        height: implicitHeight
        radius: 2
        anchors.verticalCenter: parent.verticalCenter
        x: zvSwitch.checked ? zvSwitch.width - width - 1 : 1
        color: zvSwitch.checked ? colorHelper.color(Tessarine.Zv_green) : colorHelper.color(Tessarine.Zv_white_8)

        Behavior on x {
            NumberAnimation { duration: 200; easing.type: Easing.OutCubic }
        }
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: zvSwitch.checked ? "ON" : "OFF"
            font: Styles.zv_body_1_semibold.font
            color: zvSwitch.checked ? colorHelper.color(Tessarine.Zv_black_70) : colorHelper.color(Tessarine.Zv_white_70)
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: {
            zvSwitch.checked = !zvSwitch.checked
            zvSwitch.toggled(zvSwitch.checked)
        }
    }
}
