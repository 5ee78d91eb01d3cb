import QtQuick
import ZvCommon
import Vey.Models

// One cell of the cue table: the background by row state and the content its column shows.
// The arrow keys move the focus to the neighbouring cell that takes it.
Item {
    id: cell

    property string propertyName: ""
    property int columnIndex: 0
    property var rowItem: null
    property var rowData: null
    property int rowIndex: 0
    property bool isRowSelected: false
    property bool isHovered: false
    property bool isFirstCell: false
    property bool isLastCell: false
    property bool isLastRow: false
    property bool groupEnabled: true

    readonly property real f: fontSizes.fontMultiplier
    readonly property color textColor: isHovered ? Colors.zv_white : Colors.zv_white_70
    readonly property alias contentItem: loader.item

    // What the cell shows as text, for the test agent's entries of the cue table.
    readonly property string accessibleText: {
        if (!rowData)
            return ""
        switch (propertyName) {
        case "index": return String(rowIndex + 1)
        case "label": return rowData.label !== undefined ? String(rowData.label) : ""
        case "timecodeString": return rowData.timecodeString !== undefined ? String(rowData.timecodeString) : ""
        case "action": return rowData.mediaLabel !== undefined ? String(rowData.mediaLabel) : ""
        }
        return ""
    }

    Accessible.role: Accessible.Cell
    Accessible.name: accessibleText
    Accessible.description: propertyName

    signal runClicked()
    signal editClicked()
    signal timecodeEdited(string timecode)
    signal activeStateToggled(bool active)
    signal nameEdited(string name)
    signal cellActivated(int column)

    function activate() {
        cell.cellActivated(cell.columnIndex)
    }
    // The content of the cell at the column of the row, or null.
    function contentAt(rowOffset, columnOffset) {
        var targetRow = rowItem
        if (rowOffset !== 0) {
            if (!rowItem || !rowItem.listView)
                return null
            targetRow = rowItem.listView.itemAtIndex(rowIndex + rowOffset)
        }
        if (!targetRow)
            return null
        var target = targetRow.itemAtColumnIndex(columnIndex + columnOffset)
        return target ? target.contentItem : null
    }
    function moveFocus(rowOffset, columnOffset) {
        var content = contentAt(rowOffset, columnOffset)
        var target = content && content.focusTarget ? content.focusTarget : content
        if (!target || !target.enabled || !target.activeFocusOnTab)
            return false
        target.forceActiveFocus()
        return true
    }

    Keys.onPressed: (event) => {
        var moved = false
        switch (event.key) {
        case Qt.Key_Up: moved = moveFocus(-1, 0); break
        case Qt.Key_Down: moved = moveFocus(1, 0); break
        case Qt.Key_Left: moved = moveFocus(0, -1); break
        case Qt.Key_Right: moved = moveFocus(0, 1); break
        default: return
        }
        event.accepted = moved
    }

    ZvListCellBackground {
        anchors.fill: parent
        isRowSelected: cell.isRowSelected
        isHovered: cell.isHovered
        isFirstCell: cell.isFirstCell
        isLastCell: cell.isLastCell
        isLastRow: cell.isLastRow
        isOdd: cell.rowIndex % 2 === 0
    }

    Loader {
        id: loader
        anchors.fill: parent
        anchors.topMargin: 1
        anchors.leftMargin: 1
        sourceComponent: {
            switch (cell.propertyName) {
            case "index": return numberCell
            case "label": return labelCell
            case "status": return statusCell
            case "timecodeString": return timecodeCell
            case "action": return actionCell
            case "trigger": return triggerCell
            }
            return null
        }
    }

    Component {
        id: numberCell
        ZvLabel {
            objectName: "cueNumber"
            text: cell.rowData ? String(cell.rowIndex + 1) : "-"
            style: Styles.zv_body_1
            color: cell.textColor
            elide: Text.ElideMiddle
            leftPadding: 4 * cell.f
            verticalAlignment: Text.AlignVCenter
            activeFocusOnTab: false
        }
    }
    Component {
        id: labelCell
        CueLabel {
            objectName: "cueLabel"
            value: cell.rowData ? cell.rowData.label : undefined
            textColor: cell.textColor
            onNameEdited: (text) => cell.nameEdited(text)
            onEditingStarted: cell.activate()
        }
    }
    Component {
        id: statusCell
        CueStatus {
            objectName: "cueStatus"
            isActive: cell.rowData ? cell.rowData.isActive : false
            groupActive: cell.groupEnabled
            status: cell.rowData ? cell.rowData.status : TimecodeCue.InvalidStatus
            triggeredState: cell.rowData ? cell.rowData.triggeredState : TimecodeCue.UnknownTriggeredState
            textColor: cell.textColor
            onToggleRequested: (active) => {
                cell.activeStateToggled(active)
                cell.activate()
            }
        }
    }
    Component {
        id: timecodeCell
        ZvTimecodeDisplay {
            id: display
            objectName: "timecodeDisplay"

            // The cue itself, whose every change of the text rewrites the display.
            readonly property var cue: cell.rowData && cell.rowData.group
                                       ? cell.rowData.group.findCue(cell.rowData.cueIndex) : null

            function rewrite() {
                if (!cell.rowData)
                    return
                var shown = cell.rowData.timecodeString
                text = shown
                show(shown)
            }

            editable: true
            isActive: cell.rowData ? cell.rowData.isTimecodeSet : false
            textcolor: cell.textColor
            focusBorderColor: Colors.zv_white
            displayFont: Qt.font({ family: "Roboto Mono", pixelSize: Styles.zv_body_1.font.pixelSize,
                                   weight: 300 })
            Component.onCompleted: rewrite()
            onIsEditingChanged: if (isEditing) cell.activate()
            onTimecodeEdited: (text) => {
                var valid = /^-?\d{2}:\d{2}:\d{2}[:;.]\d{2,3}$/.test(text)
                console.debug("Timecode edited to: " + text + " - Is valid: " + valid)
                cell.timecodeEdited(text)
            }

            Connections {
                target: display.cue
                function onTimecodeStringChanged() { display.rewrite() }
            }
            ZvToolTip {
                text: qsTr("Enter start Timecode")
                offsetY: -2 * display.height
            }
        }
    }
    Component {
        id: actionCell
        CueActionCell {
            objectName: "cueAction"
            action: cell.rowData ? cell.rowData.action : TimecodeCue.None
            transitionType: cell.rowData ? cell.rowData.transitionType : -1
            mediaLabel: cell.rowData ? cell.rowData.mediaLabel : ""
            textColor: cell.textColor
            onEditRequested: {
                cell.editClicked()
                cell.activate()
            }
        }
    }
    Component {
        id: triggerCell
        Item {
            readonly property Item focusTarget: runButton
            ZvButton {
                id: runButton
                objectName: "cueRunButton"
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                anchors.topMargin: 3
                anchors.bottomMargin: 2
                text: qsTr("Run")
                // The column is 60 wide: the usual padding would elide the word.
                basePadding: 4 * cell.f
                enabled: cell.groupEnabled && !!cell.rowData && cell.rowData.isActive
                         && cell.rowData.isActionValid
                ZvToolTip { text: runButton.enabled ? qsTr("Trigger and run this Cue") : "" }
                onClicked: cell.runClicked()
            }
        }
    }
}
