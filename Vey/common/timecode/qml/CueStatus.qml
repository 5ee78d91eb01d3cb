import QtQuick
import ZvCommon
import Vey.Models

// The status cell: On or Off with an icon for the cue's state; Space, Return, Enter, a click
// on the focused cell or a double click ask for the other state.
Item {
    id: statusCell

    property bool isActive: false
    property bool groupActive: true
    property int status: TimecodeCue.InvalidStatus
    property int triggeredState: TimecodeCue.UnknownTriggeredState
    property color textColor: Colors.zv_white_70

    readonly property bool triggered: triggeredState === TimecodeCue.Triggered
    readonly property bool complete: status === TimecodeCue.Normal
    // The first state that applies.
    readonly property string visualState: !isActive || !groupActive ? "inactive"
                                        : complete && triggered ? "completeTriggered"
                                        : complete ? "complete"
                                        : triggered ? "incompleteTriggered" : "incomplete"

    signal toggleRequested(bool active)

    activeFocusOnTab: true

    Keys.onPressed: (event) => {
        if (event.key !== Qt.Key_Space && event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
            return
        statusCell.toggleRequested(!statusCell.isActive)
        event.accepted = true
    }

    MouseArea {
        anchors.fill: parent
        onClicked: {
            if (statusCell.activeFocus)
                statusCell.toggleRequested(!statusCell.isActive)
            else
                statusCell.forceActiveFocus()
        }
        onDoubleClicked: statusCell.toggleRequested(!statusCell.isActive)
    }
    Row {
        anchors.fill: parent
        anchors.leftMargin: 4 * fontSizes.fontMultiplier
        spacing: 6 * fontSizes.fontMultiplier

        ZvIcon {
            objectName: "cueStatusIcon"
            anchors.verticalCenter: parent.verticalCenter
            source: statusCell.visualState === "inactive"
                    ? (statusCell.isActive ? "qrc:/icons/warning-12.svg" : "qrc:/icons/error-12.svg")
                    : statusCell.complete ? "qrc:/icons/success-12.svg" : "qrc:/icons/warning-12.svg"
            color: {
                switch (statusCell.visualState) {
                case "inactive": return Colors.zv_white_30
                case "completeTriggered": return Colors.zv_green_30
                case "complete": return Colors.zv_green
                case "incompleteTriggered": return Colors.zv_orange_30
                }
                return Colors.zv_orange
            }
        }
        ZvLabel {
            objectName: "cueStatusLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: statusCell.isActive ? qsTr("On") : qsTr("Off")
            color: statusCell.textColor
        }
    }
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: Colors.zv_white
        visible: statusCell.activeFocus
    }
    ZvToolTip {
        text: statusCell.isActive ? qsTr("Click to set status to inactive (Off)")
                                  : qsTr("Click to set status to active (On)")
    }
}
