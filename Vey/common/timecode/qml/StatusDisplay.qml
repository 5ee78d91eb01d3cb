import QtQuick
import ZvCommon
import Vey.Utils

// The selected source's signal status as a coloured circle and a text such as
// "Synced, Internal"; "-" while there is no model.
Row {
    id: statusDisplay

    property var timecodeModel: null

    spacing: 8
    leftPadding: 8
    width: indicator.width + label.implicitWidth + spacing

    TimecodeStatusIndicator {
        id: indicator
        objectName: "timecodeStatusIndicator"
        anchors.verticalCenter: parent.verticalCenter
        status: statusDisplay.timecodeModel ? statusDisplay.timecodeModel.timecodeSourceStatus : -1
    }
    ZvLabel {
        id: label
        objectName: "timecodeStatusLabel"
        anchors.verticalCenter: parent.verticalCenter
        color: colorHelper.color(Tessarine.Zv_white_70)
        text: statusDisplay.timecodeModel
              ? statusDisplay.timecodeModel.timecodeSourceStatusText + ", "
                + statusDisplay.timecodeModel.timecodeSource
              : "-"
    }
}
