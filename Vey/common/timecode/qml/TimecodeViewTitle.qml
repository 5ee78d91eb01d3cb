import QtQuick
import QtQuick.Layouts
import ZvCommon
import Vey.Utils

// The panel's title: the source and its signal status with the info button, and the cue
// triggering switch below.
ZvFrame {
    id: title

    property var timecodeModel: null
    // The cue list is shown while this holds.
    property bool isExpanded: true
    property string titleIcon: "qrc:/icons/info-12.svg"

    readonly property real margin: Styles.geometry.frame.margin

    signal infoRequested()

    color: colorHelper.color(Tessarine.Zv_white_4)
    height: statusRow.height + triggeringRow.height + 6 * margin

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 2 * title.margin
        anchors.bottomMargin: 2 * title.margin
        spacing: 2 * title.margin

        RowLayout {
            id: statusRow
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(statusDisplay.implicitHeight, infoButton.implicitHeight)
            spacing: 0

            StatusDisplay {
                id: statusDisplay
                objectName: "statusDisplay"
                timecodeModel: title.timecodeModel
                Layout.alignment: Qt.AlignVCenter
            }
            Item {
                Layout.fillWidth: true
            }
            ZvFlatButton {
                id: infoButton
                objectName: "timecodeInfoButton"
                currentIcon: title.titleIcon
                Layout.rightMargin: title.margin
                Layout.alignment: Qt.AlignVCenter
                onClicked: title.infoRequested()
            }
        }
        CueTriggeringRow {
            id: triggeringRow
            objectName: "cueTriggeringRow"
            Layout.fillWidth: true
            timecodeModel: title.timecodeModel
        }
    }
}
