import QtQuick
import Vey.Models
import Vey.Utils

// One row of a file browser: a folder across the whole row, or a file with one cell per
// column. Rows are selected and dragged through ZvDraggableMouseArea; a drop on the row is
// reported to the browser.
Item {
    id: row

    property var columnModel: null
    property var contentModel: null
    property var selectionModel: null
    property real availableWidth: 0
    // The item the drag visual moves in, so that it can leave the list.
    property Item dragParent: null
    property int rowIndex: index

    signal rowRightClicked(bool isDirectory, string name, int row, point globalPoint)
    signal rowActivated(bool isDirectory, string name, string absolutePath, int row)
    signal itemDropped(var source)
    signal dragStarted()
    signal dragEnded()

    readonly property real multiplier: fontSizes.fontMultiplier
    readonly property bool isSelected: {
        if (!selectionModel || !contentModel)
            return false
        selectionModel.selectedIndexes // re-evaluated on every selection change
        return selectionModel.isSelected(contentModel.index(rowIndex, 0))
    }
    readonly property bool isAboveSelected: {
        if (!selectionModel || !contentModel || rowIndex === 0)
            return false
        selectionModel.selectedIndexes
        return selectionModel.isSelected(contentModel.index(rowIndex - 1, 0))
    }
    readonly property bool isFolder: model.isDirectory === true
    readonly property bool isParentEntry: model.name === ".."
    readonly property string fileSystemName: {
        if (!contentModel)
            return "unknown"
        if (contentModel === session.localFilesModel)
            return "local"
        if (contentModel === session.serverFilesModel)
            return "server"
        return "unknown"
    }
    readonly property bool isDragSource: mouseArea.dragActive
    readonly property bool isDragHovered: dropArea.containsDrag && !isDragSource
    readonly property real fixedWidth: {
        var sum = 0
        if (!columnModel)
            return sum
        for (var i = 0; i < columnModel.count; ++i)
            if (columnModel.get(i).type !== "name")
                sum += columnModel.get(i).width * multiplier
        return sum
    }
    function columnWidth(type, baseWidth) {
        if (type === "name")
            return Math.max(baseWidth * multiplier, availableWidth - fixedWidth)
        return baseWidth * multiplier
    }
    function cellText(value) {
        return value === undefined || value === null || value === "" ? "-" : String(value)
    }

    // The drag data of the selected rows, in the order of the selection.
    function dragMimeData() {
        var entries = []
        var selected = selectionModel ? selectionModel.selectedIndexes : []
        for (var i = 0; i < selected.length; ++i) {
            var index = selected[i]
            var name = contentModel.data(index, FilesModel.NameRole)
            if (name === "..")
                continue
            entries.push({
                "name": name,
                "path": contentModel.data(index, FilesModel.AbsolutePathRole),
                "duration": contentModel.data(index, FilesModel.DurationValueSecRole),
                "isDirectory": contentModel.data(index, FilesModel.IsDirectoryRole) === true,
                "fileSystem": fileSystemName,
                "isPlayable": contentModel.data(index, FilesModel.IsPlayableRole) === true
            })
        }
        return { "application/type": "media", "application/json": JSON.stringify(entries) }
    }

    objectName: "fileRow-" + model.name
    width: Math.max(availableWidth, columnModel ? columnModel.totalWidth * multiplier : 0)
    height: 28 * multiplier

    // The row header starts the row for the test agent: the row itself stays out of the
    // accessibility tree, which would otherwise hide its cells.
    Item {
        objectName: "fileRowHeader"
        width: 0
        height: parent.height
        Accessible.role: Accessible.RowHeader
        Accessible.name: String(row.rowIndex)
    }

    // A folder: one cell across the row.
    Item {
        anchors.fill: parent
        visible: row.isFolder
        Rectangle {
            anchors.fill: parent
            color: row.isDragHovered ? colorHelper.color(Tessarine.Zv_blue)
                 : rowIndex % 2 ? colorHelper.color(Tessarine.Zv_white_4)
                                : colorHelper.color(Tessarine.Zv_white_8)
        }
        Row {
            anchors.fill: parent
            anchors.leftMargin: 12 * row.multiplier
            spacing: 8 * row.multiplier
            ZvIcon {
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/icons/folder.svg"
                baseWidth: 20
                baseHeight: 20
            }
            ZvLabel {
                objectName: "folderName"
                anchors.verticalCenter: parent.verticalCenter
                text: model.name
                elide: Text.ElideMiddle
                // A file row has cells of its own; this one is no cell there.
                Accessible.role: row.isFolder ? Accessible.Cell : Accessible.NoRole
                Accessible.name: model.name
                Accessible.description: "name"
            }
        }
    }

    // A file: one cell per column.
    Row {
        anchors.fill: parent
        visible: !row.isFolder
        Repeater {
            model: row.isFolder ? null : row.columnModel
            delegate: Item {
                id: cell
                readonly property string columnType: model.type
                readonly property var value: row.contentModel && row.rowIndex >= 0
                                             ? rowValues[columnType] : undefined
                width: row.columnWidth(columnType, model.width)
                height: row.height
                Accessible.role: Accessible.Cell
                Accessible.name: row.cellText(value)
                Accessible.description: columnType
                Rectangle {
                    anchors.fill: parent
                    color: row.rowIndex % 2 ? colorHelper.color(Tessarine.Zv_white_4)
                                            : colorHelper.color(Tessarine.Zv_white_8)
                }
                Rectangle {
                    visible: cell.columnType === "thumbnail" && !!cell.value
                    anchors.fill: parent
                    anchors.margins: 2
                    color: Colors.zv_black_30
                    Image {
                        anchors.fill: parent
                        fillMode: Image.PreserveAspectFit
                        // The thumbnails provider looks the picture up in objects of the GUI
                        // thread: it must be asked there, not from Qt's image-loading thread.
                        asynchronous: false
                        source: cell.columnType === "thumbnail" && cell.value ? cell.value : ""
                    }
                }
                MediaStateIcon {
                    visible: cell.columnType === "mediaState" || cell.columnType === "caveats"
                    anchors.centerIn: parent
                    mediaStatus: (cell.columnType === "mediaState" || cell.columnType === "caveats")
                                 && cell.value !== undefined && cell.value !== null ? cell.value : -1
                }
                ZvLabel {
                    visible: cell.columnType !== "thumbnail" && cell.columnType !== "mediaState"
                             && cell.columnType !== "caveats"
                    anchors.fill: parent
                    anchors.leftMargin: 6
                    anchors.rightMargin: 6
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideMiddle
                    text: row.cellText(cell.value)
                }
            }
        }
    }
    // The roles of the row by column type, for the cells above.
    readonly property var rowValues: ({
        "thumbnail": model.thumbnail,
        "mediaState": model.mediaState,
        "name": model.name,
        "size": model.size,
        "durationText": model.durationText,
        "videoCodec": model.videoCodec
    })

    // Borders.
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
        isDashed: row.isDragSource
    }
    VerticalBorder {
        anchors.right: parent.right
        height: parent.height
        isSelected: row.isSelected && !row.isDragHovered
        isDashed: row.isDragSource
    }
    HorizontalBorder {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: row.isDragHovered ? 3 : 0
        width: parent.width
        lineWidth: row.isDragHovered ? 6 : 2
        isSelected: row.isSelected || row.isDragHovered
        isDashed: row.isDragSource
    }

    ZvDraggableMouseArea {
        id: mouseArea
        objectName: "rowMouseArea"
        contentModel: row.contentModel
        selectionModel: row.selectionModel
        rowIndex: row.rowIndex
        isSelected: row.isSelected
        rowContentRole: FilesModel.NameRole
        enableDragTarget: !row.isParentEntry
        dragParent: row.dragParent
        onDragStarted: {
            mimeData = row.dragMimeData()
            row.dragStarted()
        }
        onDragEnded: row.dragEnded()
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton)
                row.rowRightClicked(row.isFolder, model.name, row.rowIndex,
                                    mapToGlobal(mouse.x, mouse.y))
        }
        onDoubleClicked: row.rowActivated(row.isFolder, model.name, model.absolutePath, row.rowIndex)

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
                text: row.contentModel ? row.contentModel.data(row.contentModel.index(modelData, 0),
                                                               FilesModel.NameRole) : ""
            }
        }
    }

    DropArea {
        id: dropArea
        anchors.fill: parent
        onDropped: drop => {
            drop.accept()
            row.itemDropped(drop.source)
        }
    }
}
