import QtQuick
import QtQuick.Layouts
import ZvCommon
import Vey.Utils

// The show-wide cue triggering switch. The button shows what the show configuration holds:
// a click asks the server for the opposite, and the state changes when the server's answer
// arrives.
Rectangle {
    id: triggeringRow

    property var timecodeModel: null
    readonly property bool triggeringEnabled: timecodeModel ? timecodeModel.triggeringEnabled : false

    function paletteColor(code) { return colorHelper.color(code) }

    color: paletteColor(Tessarine.Zv_white_4)
    implicitHeight: triggeringButton.implicitHeight

    ButtonColorGroup {
        id: triggeringColors
        readonly property color stateText: triggeringRow.triggeringEnabled
                                           ? triggeringRow.paletteColor(Tessarine.Green_green)
                                           : triggeringRow.paletteColor(Tessarine.Zv_red_lighter)
        defaultBackground: triggeringRow.paletteColor(Tessarine.Zv_black_30)
        focusedBackground: triggeringRow.paletteColor(Tessarine.Zv_black_30)
        hoveredBackground: triggeringRow.paletteColor(Tessarine.Zv_black_50)
        pressedBackground: triggeringRow.paletteColor(Tessarine.Zv_black_50)
        disabledBackground: triggeringRow.paletteColor(Tessarine.Transparent)
        defaultText: stateText
        focusedText: stateText
        hoveredText: triggeringRow.paletteColor(Tessarine.White)
        pressedText: stateText
        disabledText: triggeringRow.paletteColor(Tessarine.Zv_white_70)
        defaultBorder: triggeringRow.paletteColor(Tessarine.Transparent)
        focusedBorder: triggeringRow.paletteColor(Tessarine.White)
        hoveredBorder: triggeringRow.paletteColor(Tessarine.Transparent)
        pressedBorder: triggeringRow.paletteColor(Tessarine.Transparent)
        disabledBorder: triggeringRow.paletteColor(Tessarine.Transparent)
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Styles.geometry.frame.margin
        anchors.rightMargin: Styles.geometry.frame.margin
        spacing: 0

        ZvLabel {
            objectName: "cueTriggeringLabel"
            style: Styles.zv_body_1
            color: triggeringRow.paletteColor(Tessarine.Zv_white_70)
            text: qsTr("Cue triggering")
            Layout.alignment: Qt.AlignVCenter
        }
        Item {
            Layout.fillWidth: true
        }
        ZvButton {
            id: triggeringButton
            objectName: "cueTriggeringButton"
            checkable: true
            checked: triggeringRow.triggeringEnabled
            enabled: triggeringRow.timecodeModel !== null
            colorGroup: triggeringColors
            currentIcon: triggeringRow.triggeringEnabled ? "qrc:/TimecodeView/icon/Volume.svg"
                                                         : "qrc:/TimecodeView/icon/mute.svg"
            text: triggeringRow.triggeringEnabled ? qsTr("Enabled") : qsTr("Disabled")
            Layout.alignment: Qt.AlignVCenter
            onClicked: {
                triggeringRow.timecodeModel.sendTriggeringEnabled(!triggeringRow.triggeringEnabled)
                // The click toggled the button itself: the server's answer decides.
                checked = Qt.binding(() => triggeringRow.triggeringEnabled)
            }
        }
    }
}
