import QtQuick
import QtQuick.Layouts
import ZvCommon
import Vey.Utils

// The timecode status in a dialog: the connection status, the running timecode and the
// frame format.
ZvDialog {
    id: dialog

    property var timecodeModel: null
    readonly property real f: typeof fontSizes !== "undefined" && fontSizes ? fontSizes.fontMultiplier : 1
    readonly property color textColor: colorHelper.color(Tessarine.Zv_white_70)

    width: 500 * f
    height: 300 * f
    title: qsTr("Timecode status")

    ColumnLayout {
        anchors.fill: parent
        spacing: Styles.geometry.frame.spacing

        ZvLabel {
            style: Styles.zv_h5
            text: qsTr("Connection status")
        }
        StatusDisplay {
            objectName: "infoStatusDisplay"
            timecodeModel: dialog.timecodeModel
        }
        RowLayout {
            spacing: Styles.geometry.frame.spacing
            ZvLabel {
                color: dialog.textColor
                text: qsTr("Timecode:")
            }
            ZvLabel {
                objectName: "infoTimecodeLabel"
                color: dialog.textColor
                text: dialog.timecodeModel ? dialog.timecodeModel.timecode : "-"
            }
        }
        Item {
            Layout.preferredHeight: 12 * dialog.f
        }
        ZvLabel {
            style: Styles.zv_h5
            text: qsTr("Timecode format")
        }
        RowLayout {
            spacing: Styles.geometry.frame.spacing
            ZvLabel {
                color: dialog.textColor
                text: qsTr("Format:")
            }
            ZvLabel {
                objectName: "infoFormatLabel"
                color: dialog.textColor
                text: dialog.timecodeModel ? dialog.timecodeModel.timecodeFormat : "-"
            }
        }
        Item {
            Layout.fillHeight: true
        }
    }
}
