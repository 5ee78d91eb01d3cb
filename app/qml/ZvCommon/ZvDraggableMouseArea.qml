import QtQuick
import QtQml.Models

// The mouse area of a list row: click, Ctrl-click and Shift-click selection against the
// list's selection model, and a drag of the selected rows with a visual of them.
MouseArea {
    id: area

    // One entry of the drag visual per dragged row (its modelData is the row).
    default property Component payloadComponent
    property bool enableDragTarget: true
    property var selectionModel: undefined
    property var contentModel: undefined
    property var contentParentIndex: undefined
    property int rowIndex: 0
    property bool isSelected: false
    property var mimeData: ({})
    readonly property alias dragActive: dragVisual.active
    readonly property alias payloadRowsModel: dragVisual.rows
    property int rowContentRole: Qt.DisplayRole
    property bool allowMultiSelection: true
    // Where the drag visual moves, so that it can leave the row (the view's root item, as
    // the media view's rootView); without one it stays inside the area.
    property Item dragParent: null

    signal dragStarted()
    signal dragEnded()

    // Ends the drag without dropping.
    function stopDrag() {
        dragVisual.Drag.cancel()
        dragVisual.active = false
    }
    // Cancels the drag and clears the selection.
    function cancelDrag() {
        stopDrag()
        if (selectionModel)
            selectionModel.clear()
    }

    function modelIndex(row) {
        if (!contentModel)
            return undefined
        return contentParentIndex !== undefined ? contentModel.index(row, 0, contentParentIndex)
                                                : contentModel.index(row, 0)
    }
    function isEmptyRow(index) {
        if (!contentModel || !index || !index.valid)
            return true
        var value = contentModel.data(index, rowContentRole)
        return value === undefined || value === null || value === ""
    }

    property bool pressChangedSelection: false
    property bool plainPress: false

    anchors.fill: parent
    acceptedButtons: Qt.LeftButton | Qt.RightButton
    drag.threshold: 5
    drag.target: enableDragTarget && selectionModel ? dragVisual : null

    onPressed: mouse => {
        // The visual starts over the area; the drag then moves it with the mouse.
        var start = area.mapToItem(dragVisual.parent, 0, 0)
        dragVisual.x = start.x
        dragVisual.y = start.y
        pressChangedSelection = false
        plainPress = false
        var index = modelIndex(rowIndex)
        if (mouse.modifiers === Qt.ControlModifier && selectionModel) {
            if (!isEmptyRow(index)) {
                console.debug("Multi-selecting row " + rowIndex)
                if (allowMultiSelection)
                    selectionModel.setCurrentIndex(index, ItemSelectionModel.Toggle)
                else
                    selectionModel.setCurrentIndex(index, isSelected ? ItemSelectionModel.Clear
                                                                     : ItemSelectionModel.ClearAndSelect)
            }
            return
        }
        if (mouse.modifiers === Qt.ShiftModifier && selectionModel && allowMultiSelection) {
            var current = selectionModel.currentIndex
            if (current && current.valid) {
                var from = Math.min(rowIndex, current.row), to = Math.max(rowIndex, current.row)
                console.debug("Shift-selecting from row " + from + " to " + to)
                for (var row = from; row <= to; ++row)
                    selectionModel.select(modelIndex(row), ItemSelectionModel.Select)
                selectionModel.setCurrentIndex(index, ItemSelectionModel.Select)
            } else if (!isEmptyRow(index)) {
                console.debug("Selecting row " + rowIndex)
                selectionModel.setCurrentIndex(index, ItemSelectionModel.ClearAndSelect)
            } else {
                selectionModel.setCurrentIndex(index, ItemSelectionModel.Clear)
            }
            return
        }
        plainPress = true
        // A selected row keeps the selection, so that a multi-selection can be dragged.
        if (isSelected || !selectionModel)
            return
        pressChangedSelection = true
        if (!isEmptyRow(index)) {
            console.debug("Selecting row " + rowIndex)
            selectionModel.setCurrentIndex(index, ItemSelectionModel.ClearAndSelect)
        } else {
            selectionModel.setCurrentIndex(index, ItemSelectionModel.Clear)
        }
    }
    onClicked: mouse => {
        if (mouse.button !== Qt.RightButton && plainPress && !pressChangedSelection && isSelected
                && selectionModel) {
            var index = modelIndex(rowIndex)
            console.debug("Selecting only row " + rowIndex)
            selectionModel.setCurrentIndex(index, isEmptyRow(index) ? ItemSelectionModel.Clear
                                                                    : ItemSelectionModel.ClearAndSelect)
        }
        mouse.accepted = !propagateComposedEvents
    }
    onReleased: {
        if (dragVisual.active) {
            dragVisual.Drag.drop()
            dragVisual.active = false
        }
    }
    onCanceled: {
        if (dragVisual.active)
            cancelDrag()
    }

    drag.onActiveChanged: {
        if (!drag.active || dragVisual.active || !selectionModel)
            return
        var rows = []
        var selected = selectionModel.selectedIndexes
        for (var i = 0; i < selected.length; ++i)
            rows.push(selected[i].row)
        rows.sort(function(a, b) { return a - b })
        dragVisual.rows = rows
        dragVisual.width = area.width
        dragVisual.height = area.height * rows.length
        dragVisual.Drag.hotSpot.x = pressPoint.x
        dragVisual.Drag.hotSpot.y = pressPoint.y
        area.mimeData = {}
        dragVisual.active = true
    }
    property point pressPoint
    onPressedChanged: if (pressed) pressPoint = Qt.point(mouseX, mouseY)
    onMimeDataChanged: dragVisual.Drag.mimeData = mimeData

    Item {
        id: dragVisual
        objectName: "dragVisual"

        property bool active: false
        property var rows: []

        parent: area.dragParent ? area.dragParent : area
        visible: active
        z: 1000
        Drag.active: active
        Drag.dragType: Drag.Internal
        Drag.mimeData: area.mimeData
        focus: active

        onActiveChanged: active ? area.dragStarted() : area.dragEnded()
        onVisibleChanged: if (!visible) rows = []
        Keys.onEscapePressed: area.cancelDrag()

        // Made while a drag goes on only: every row of a list has an area of its own.
        Loader {
            active: dragVisual.active
            sourceComponent: Column {
                Repeater {
                    model: dragVisual.rows
                    delegate: area.payloadComponent
                }
            }
        }
        HoverHandler { cursorShape: Qt.DragMoveCursor }
    }
}
