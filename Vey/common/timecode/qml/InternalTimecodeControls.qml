import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZvCommon

// The internal timecode generator's controls: start, pause and stop, and a jump to a typed
// timecode. The jump field is re-expressed in the generator's format after every jump and
// every change of that format.
Rectangle {
    id: controls

    property var internalSourceModel: null

    readonly property real margin: Styles.geometry.frame.margin
    readonly property real f: typeof fontSizes !== "undefined" && fontSizes ? fontSizes.fontMultiplier : 1
    readonly property int toolTipDelay: Styles.animations.toolTip.delayMs

    color: Colors.zv_white_4
    height: column.implicitHeight + 2 * margin
    implicitHeight: height

    function normaliseJumpText() {
        if (internalSourceModel)
            jumpEdit.text = internalSourceModel.updateTimecode(jumpEdit.text)
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: controls.margin
        spacing: Styles.geometry.frame.spacing

        RowLayout {
            spacing: Styles.geometry.frame.spacing
            Layout.fillWidth: true

            ZvButton {
                objectName: "internalTimecodeStartButton"
                currentIcon: "qrc:/icons/mc_play.svg"
                text: qsTr("Start")
                colorGroup: Styles.colors.buttonGroups.green
                ToolTip.text: qsTr("Start internal timecode generator")
                ToolTip.delay: controls.toolTipDelay
                onClicked: controls.internalSourceModel.sendPlay()
            }
            ZvButton {
                objectName: "internalTimecodePauseButton"
                currentIcon: "qrc:/icons/mc_pause.svg"
                text: qsTr("Pause")
                ToolTip.text: qsTr("Pause internal timecode generator")
                ToolTip.delay: controls.toolTipDelay
                onClicked: controls.internalSourceModel.sendPause()
            }
            ZvButton {
                objectName: "internalTimecodeStopButton"
                currentIcon: "qrc:/icons/mc_stop.svg"
                text: qsTr("Stop")
                ToolTip.text: qsTr("Stop internal timecode generator")
                ToolTip.delay: controls.toolTipDelay
                onClicked: controls.internalSourceModel.sendStop()
            }
            Item {
                Layout.fillWidth: true
            }
        }
        RowLayout {
            spacing: Styles.geometry.frame.spacing
            Layout.fillWidth: true

            ZvTimecodeDisplay {
                id: jumpEdit
                objectName: "internalTimecodeJumpEdit"
                editable: true
                text: "00:00:00:00"
                color: Colors.zv_black_30
                textcolor: Colors.zv_white_70
                displayFont: Qt.font({ family: "Open Sans", pixelSize: Math.round(14 * controls.f) })
                leftMargin: 8
                rightMargin: 8
                Layout.preferredHeight: jumpButton.implicitHeight
                // What was typed is read as the jump reads it (minutes and seconds up to 59,
                // frames below the rate, less than 24 hours): the field shows what JUMP TO sends.
                onTimecodeEdited: controls.normaliseJumpText()
            }
            ZvButton {
                id: jumpButton
                objectName: "internalTimecodeJumpButton"
                currentIcon: "qrc:/TimecodeView/icon/clock.svg"
                text: qsTr("Jump to")
                ToolTip.text: qsTr("Jump to given timecode")
                ToolTip.delay: controls.toolTipDelay
                onClicked: {
                    controls.internalSourceModel.sendJumpTo(jumpEdit.text)
                    controls.normaliseJumpText()
                }
            }
            Item {
                Layout.fillWidth: true
            }
        }
    }

    Connections {
        target: controls.internalSourceModel
        function onInternalTimecodeFormatChanged() { controls.normaliseJumpText() }
    }
    // The model read the generator's format before this field existed.
    Component.onCompleted: normaliseJumpText()
}
