import QtQuick
import QtQml.Models
import ZvCommon
import Vey.Models
import Vey.Utils

// One row of the cue table: a cell per column, the row's selection by mouse, and the flash
// that shows the server triggered its cue.
Item {
    id: row

    property real rowHeight: 50
    property real rowWidth: 200
    property int rowIndex: 0
    property int rowCount: 0
    // The row's model object (the cue roles).
    property var rowData: null
    property var columnModel: null
    property var selectionModel: null
    property var contentModel: null
    property var listView: null
    property bool groupEnabled: true
    property bool isLastRow: false

    readonly property int cueIndex: rowData ? rowData.cueIndex : -1
    readonly property bool isSelected: {
        if (selectionModel && contentModel) {
            // Read so that the binding follows the selection.
            var selected = selectionModel.selectedIndexes
            return selectionModel.isSelected(contentModel.index(rowIndex, 0))
        }
        return listView ? listView.currentIndex === rowIndex : false
    }
    readonly property bool isHovered: hover.hovered
    readonly property var widths: columnModel ? columnModel.columnWidths(rowWidth) : []

    signal rowClicked()
    signal rowRightClicked(point position)
    signal runClicked()
    signal editClicked()
    signal timecodeEdited(string timecode)
    signal isActiveEdited(bool active)
    signal nameEdited(string timecode)
    signal cellActicated(int column)

    function startTriggerAnimation() {
        flash.restart()
    }
    function itemAtColumnIndex(i) {
        return cells.itemAt(i)
    }

    objectName: "cueRow-" + rowIndex
    width: columnModel ? columnModel.totalWidth(rowWidth) : rowWidth
    height: rowHeight + (isLastRow ? 1 : 0)

    HoverHandler {
        id: hover
    }

    // Behind the cells: clicks that no cell takes select the row and report the click.
    MouseArea {
        objectName: "cueRowMouseArea"
        anchors.fill: parent
        z: -2
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: (mouse) => {
            row.rowClicked()
            if (mouse.button === Qt.RightButton)
                row.rowRightClicked(mapToGlobal(mouse.x, mouse.y))
        }
    }
    ZvDraggableMouseArea {
        objectName: "cueRowSelectionArea"
        z: -1
        selectionModel: row.selectionModel
        contentModel: row.contentModel
        rowIndex: row.rowIndex
        isSelected: row.isSelected
        rowContentRole: TimecodeCueModel.IndexRole
        enableDragTarget: false
        propagateComposedEvents: true
        allowMultiSelection: false
    }

    Row {
        id: cellRow
        anchors.fill: parent
        spacing: 0

        Item {
            objectName: "cueRowHeader"
            width: 0
            height: parent.height
            Accessible.role: Accessible.RowHeader
            Accessible.name: row.rowData ? row.rowData.label : ""
        }
        Repeater {
            id: cells
            model: row.columnModel
            delegate: CueRowCellDelegate {
                width: row.widths.length > index ? row.widths[index] : 0
                height: row.height
                propertyName: model.propertyName
                columnIndex: index
                rowItem: row
                rowData: row.rowData
                rowIndex: row.rowIndex
                isRowSelected: row.isSelected
                isHovered: row.isHovered
                isFirstCell: index === 0
                isLastCell: index === cells.count - 1
                isLastRow: row.isLastRow
                groupEnabled: row.groupEnabled

                onRunClicked: row.runClicked()
                onEditClicked: row.editClicked()
                onTimecodeEdited: (timecode) => row.timecodeEdited(timecode)
                onActiveStateToggled: (active) => row.isActiveEdited(active)
                onNameEdited: (name) => row.nameEdited(name)
                onCellActivated: (column) => row.cellActicated(column)
            }
        }
    }

    Rectangle {
        id: flashCover
        objectName: "triggerFlash"
        anchors.fill: parent
        z: 10
        color: colorHelper.color(Tessarine.Notification_checked)
        opacity: 0
        visible: flash.running

        SequentialAnimation {
            id: flash
            NumberAnimation { target: flashCover; property: "opacity"; from: 0; to: 0.75; duration: 500; easing.type: Easing.InOutCubic }
            NumberAnimation { target: flashCover; property: "opacity"; from: 0.75; to: 0; duration: 500; easing.type: Easing.InOutCubic }
        }
    }
}
