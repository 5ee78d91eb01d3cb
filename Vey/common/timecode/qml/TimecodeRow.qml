import QtQuick
import QtQuick.Layouts
import ZvCommon
import Vey.Utils

// The running timecode above its offset editor, in a grid of rounded cells.
GridLayout {
    id: grid

    property var timecodeModel: null

    readonly property real margin: Styles.geometry.frame.margin
    readonly property real f: typeof fontSizes !== "undefined" && fontSizes ? fontSizes.fontMultiplier : 1
    readonly property real cellHeight: timecodeDisplay.implicitHeight + 2 * margin
    readonly property real labelColumnWidth: Math.floor(Math.max(timecodeLabel.implicitWidth,
                                                                 offsetLabel.implicitWidth) + margin)
    readonly property color labelColor: colorHelper.color(Tessarine.Zv_white_70)

    columns: 3
    rows: 2
    rowSpacing: 0
    columnSpacing: 0
    height: 2 * cellHeight
    implicitHeight: 2 * cellHeight

    // Row 0: the running timecode.
    ZvRoundedFrame {
        roundTopLeft: true
        border.width: 0
        backgroundColor: colorHelper.color(Tessarine.Zv_white_8)
        Layout.preferredWidth: grid.labelColumnWidth
        Layout.preferredHeight: grid.cellHeight
        ZvLabel {
            id: timecodeLabel
            objectName: "timecodeLabel"
            anchors.verticalCenter: parent.verticalCenter
            x: grid.margin
            style: Styles.zv_h5
            color: grid.labelColor
            text: qsTr("Timecode")
        }
    }
    ZvRoundedFrame {
        border.width: 0
        backgroundColor: colorHelper.color(Tessarine.Zv_white_8)
        Layout.preferredWidth: offsetEditor.implicitWidth
        Layout.preferredHeight: grid.cellHeight
        ZvTimecodeDisplay {
            id: timecodeDisplay
            objectName: "timecodeDisplay"
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: 6 * grid.f
            editable: false
            text: grid.timecodeModel ? grid.timecodeModel.timecode : "--:--:--:--"
        }
    }
    ZvRoundedFrame {
        roundTopRight: true
        border.width: 0
        backgroundColor: colorHelper.color(Tessarine.Zv_white_8)
        Layout.fillWidth: true
        Layout.preferredHeight: grid.cellHeight
    }

    // Row 1: the offset.
    ZvRoundedFrame {
        roundBottomLeft: true
        backgroundColor: colorHelper.color(Tessarine.Zv_white_4)
        Layout.preferredWidth: grid.labelColumnWidth
        Layout.preferredHeight: grid.cellHeight
        ZvLabel {
            id: offsetLabel
            objectName: "offsetLabel"
            anchors.verticalCenter: parent.verticalCenter
            x: grid.margin
            style: Styles.zv_h5
            color: grid.labelColor
            text: qsTr("Offset")
        }
    }
    ZvRoundedFrame {
        backgroundColor: colorHelper.color(Tessarine.Zv_white_4)
        Layout.preferredWidth: offsetEditor.implicitWidth
        Layout.preferredHeight: grid.cellHeight
        OffsetEditor {
            id: offsetEditor
            objectName: "offsetEditor"
            anchors.centerIn: parent
            timecodeModel: grid.timecodeModel
        }
    }
    ZvRoundedFrame {
        roundBottomRight: true
        backgroundColor: colorHelper.color(Tessarine.Zv_white_4)
        Layout.fillWidth: true
        Layout.preferredHeight: grid.cellHeight
    }
}
