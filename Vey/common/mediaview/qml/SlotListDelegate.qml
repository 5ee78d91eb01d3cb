import QtQuick
import QtQml.Models
import ZvCommon
import Vey.Models
import Vey.Utils

// One slot of the collection: number, thumbnail, state, name and duration. Rows drag the
// selected slots and take drops of slots and files.
Item {
    id: row

    property var owner: null
    property var selectionModel: null
    property Item dragParent: null
    readonly property real multiplier: fontSizes.fontMultiplier
    readonly property int rowIndex: index
    readonly property int slotNumber: index + 1
    readonly property bool isEmpty: model.name === undefined || model.name === null || model.name === ""
    readonly property var modelIndex: owner && owner.collectionIndex
            ? sortedMediaLibraryModel.index(index, 0, owner.collectionIndex) : undefined
    // Re-read when the selection changes: the model index is not a notifying property.
    readonly property bool isSelected: selectionRevision >= 0 && !!modelIndex
                                       && !!selectionModel && selectionModel.isSelected(modelIndex)
    readonly property bool isAboveSelected: selectionRevision >= 0 && index > 0 && !!selectionModel
            && !!owner && !!owner.collectionIndex
            && selectionModel.isSelected(sortedMediaLibraryModel.index(index - 1, 0, owner.collectionIndex))
    property int selectionRevision: 0
    readonly property bool isDragSource: mouseArea.dragActive
    readonly property bool isDragHovered: dropArea.containsDrag && !isDragSource

    // Base column widths; the name takes what the others leave.
    readonly property var baseWidths: ({ "number": 48, "thumbnail": 46, "state": 24, "name": 150,
                                         "duration": 112 })
    readonly property real nameWidth: Math.max(width - (baseWidths.number + baseWidths.thumbnail
            + baseWidths.state + baseWidths.duration + 2 * Styles.geometry.frame.margin) * multiplier,
            baseWidths.name * multiplier)

    // The "slot" drag data: the selected slot numbers in selection order.
    function dragMimeData() {
        var slots = []
        var selected = selectionModel ? selectionModel.selectedIndexes : []
        for (var i = 0; i < selected.length; ++i)
            slots.push(sortedMediaLibraryModel.data(selected[i], MediaLibraryModel.NumberRole))
        return { "application/type": "slot",
                 "application/json": "{\"slots\": " + JSON.stringify(slots) + " }" }
    }

    objectName: "slotRow-" + slotNumber
    height: 28 * multiplier

    Accessible.role: Accessible.Row
    Accessible.name: String(slotNumber)

    Connections {
        target: row.selectionModel
        function onSelectionChanged() { ++row.selectionRevision }
    }

    Rectangle {
        anchors.fill: parent
        color: row.isDragHovered ? colorHelper.color(Tessarine.Zv_blue)
             : row.slotNumber % 2 ? colorHelper.color(Tessarine.Zv_white_4)
                                  : colorHelper.color(Tessarine.Zv_white_8)
    }

    Row {
        anchors.fill: parent
        SlotListLabel {
            objectName: "slotNumber"
            width: row.baseWidths.number * row.multiplier
            height: row.height
            horizontalAlignment: Text.AlignHCenter
            text: String(row.slotNumber)
        }
        Item {
            width: row.baseWidths.thumbnail * row.multiplier
            height: row.height
            Rectangle {
                anchors.fill: parent
                anchors.margins: 2
                visible: !row.isEmpty && thumbnail.status === Image.Ready
                color: Qt.rgba(0, 0, 0, 0.3)
            }
            Image {
                id: thumbnail
                objectName: "slotThumbnail"
                anchors.fill: parent
                anchors.margins: 2
                fillMode: Image.PreserveAspectFit
                // The thumbnails provider looks the picture up in objects of the GUI thread: it
                // must be asked there, not from Qt's image-loading thread.
                asynchronous: false
                source: row.isEmpty || !model.thumb ? "" : model.thumb
            }
        }
        Item {
            width: row.baseWidths.state * row.multiplier
            height: row.height
            MediaStateIcon {
                objectName: "slotMediaState"
                anchors.centerIn: parent
                mediaStatus: row.isEmpty || model.mediaState === undefined ? -1 : model.mediaState
            }
        }
        SlotListLabel {
            objectName: "slotName"
            width: row.nameWidth
            height: row.height
            elide: Text.ElideMiddle
            text: row.isEmpty ? "" : model.name
        }
        SlotListLabel {
            objectName: "slotDuration"
            width: row.baseWidths.duration * row.multiplier
            height: row.height
            text: row.isEmpty || model.duration === undefined ? "" : String(model.duration)
        }
    }

    HorizontalBorder {
        anchors.top: parent.top
        width: parent.width
        visible: !row.isAboveSelected
        isSelected: row.isSelected && !row.isDragHovered
        isDashed: row.isDragSource
    }
    VerticalBorder {
        anchors.left: parent.left
        height: parent.height
        isSelected: row.isSelected && !row.isDragHovered
    }
    VerticalBorder {
        anchors.right: parent.right
        height: parent.height
        isSelected: row.isSelected && !row.isDragHovered
    }
    HorizontalBorder {
        anchors.bottom: parent.bottom
        width: parent.width
        isSelected: row.isSelected || row.isDragHovered
        isDashed: row.isDragSource
    }

    ZvDraggableMouseArea {
        id: mouseArea
        objectName: "slotMouseArea"
        contentModel: sortedMediaLibraryModel
        contentParentIndex: row.owner ? row.owner.collectionIndex : undefined
        selectionModel: row.selectionModel
        rowIndex: row.rowIndex
        isSelected: row.isSelected
        rowContentRole: MediaLibraryModel.NameRole
        dragParent: row.dragParent
        onDragStarted: mimeData = row.dragMimeData()
        onPressed: row.forceActiveFocus()
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton && row.owner)
                row.owner.openSlotMenu()
        }

        // The dragged rows, as plain copies of their cells (an image of each row would need a
        // grab per row).
        Item {
            width: row.width
            height: row.height
            Rectangle {
                anchors.fill: parent
                color: Colors.zv_blue_30
                border.color: colorHelper.color(Tessarine.Zv_blue)
            }
            ZvLabel {
                anchors.fill: parent
                anchors.leftMargin: 12
                verticalAlignment: Text.AlignVCenter
                text: {
                    var index = row.owner && row.owner.collectionIndex
                            ? sortedMediaLibraryModel.index(modelData, 0, row.owner.collectionIndex) : null
                    return index ? (modelData + 1) + "  "
                                   + sortedMediaLibraryModel.data(index, MediaLibraryModel.NameRole) : ""
                }
            }
        }
    }

    DropArea {
        id: dropArea
        objectName: "slotDropArea"
        anchors.fill: parent
        onDropped: drop => {
            var collection = row.owner ? row.owner.collectionNumber : -1
            console.debug("Dropped on collection " + collection + " slot " + row.slotNumber)
            if (typeof mediaSlotDropHandler !== "undefined" && mediaSlotDropHandler && drop.source)
                mediaSlotDropHandler.dropDrag(drop.source.Drag, collection, row.slotNumber)
            if (row.selectionModel && row.modelIndex)
                row.selectionModel.setCurrentIndex(row.modelIndex, ItemSelectionModel.ClearAndSelect)
            drop.accept()
        }
    }
}
