import QtQuick
import ZvCommon
import Vey.Utils

// The selected source's signal status as a coloured circle and a text such as
// "Synced, Internal"; "-" while there is no model or no server has told the status.
Row {
    id: statusDisplay

    property var timecodeModel: null
    // Without a server no status is known: none is shown.
    readonly property bool known: timecodeModel !== null && timecodeModel.timecodeSourceStatusKnown

    spacing: 8
    leftPadding: 8
    width: indicator.width + label.implicitWidth + spacing

    TimecodeStatusIndicator {
        id: indicator
        objectName: "timecodeStatusIndicator"
        anchors.verticalCenter: parent.verticalCenter
        status: statusDisplay.known ? statusDisplay.timecodeModel.timecodeSourceStatus : -1
    }
    ZvLabel {
        id: label
        objectName: "timecodeStatusLabel"
        anchors.verticalCenter: parent.verticalCenter
        color: colorHelper.color(Tessarine.Zv_white_70)
        text: statusDisplay.known
              ? statusDisplay.timecodeModel.timecodeSourceStatusText + ", "
                + statusDisplay.timecodeModel.timecodeSource
              : "-"
    }
}
