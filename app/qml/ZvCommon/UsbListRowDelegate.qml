import QtQuick
import QtQuick.Layouts
import Vey.Models
import Vey.Utils

// One storage of the server: its name, device and size, and the state of its import job with
// progress and a cancel button. Supported storages can be dragged onto a server folder.
Item {
    id: row

    property var columnModel: null
    property var contentModel: null
    property var selectionModel: null
    property real availableWidth: 0
    property Item dragParent: null
    property int rowIndex: index
    readonly property bool isDragSource: mouseArea.dragActive
    property int ingestResult: -1
    // The live values of the row's import job.
    property real jobProgress: 0
    property int itemsFinished: -1
    property int itemsTotal: -1

    signal ingestionCompleted()
    signal dragStarted()
    signal dragEnded()

    readonly property real multiplier: fontSizes.fontMultiplier
    readonly property string jobId: model.ingestionJob ? String(model.ingestionJob) : ""
    readonly property bool isSupported: model.supported === true
    readonly property bool isImporting: ingestResult === JobModel.JobResultInProgress
    readonly property bool isCancelling: ingestResult === JobModel.JobResultCancelling
    readonly property bool isSelected: {
        if (!selectionModel || !contentModel)
            return false
        selectionModel.selectedIndexes
        return selectionModel.isSelected(contentModel.index(rowIndex, 0))
    }
    readonly property bool isDragHovered: dropArea.containsDrag && !isDragSource
    readonly property string statusText: {
        if (ingestResult === JobModel.JobResultInProgress) {
            if (itemsFinished >= 0 && itemsTotal >= 0)
                return qsTr("Importing files") + "... (" + itemsFinished + "/" + itemsTotal + ")"
            return qsTr("Importing files") + "..."
        }
        if (ingestResult === JobModel.JobResultSucceeded)
            return qsTr("Import successful")
        if (ingestResult === JobModel.JobResultCancelling)
            return qsTr("Cancelling import...")
        if (ingestResult === JobModel.JobResultCancelled)
            return qsTr("Import cancelled by user")
        if (ingestResult === JobModel.JobResultFailed)
            return qsTr("Import failed.")
        return isSupported ? qsTr("Ready for import") : qsTr("Import not supported")
    }

    readonly property real fixedWidth: {
        var sum = 0
        if (!columnModel)
            return sum
        for (var i = 0; i < columnModel.count; ++i)
            if (columnModel.get(i).type !== "ingestionJob")
                sum += columnModel.get(i).width * multiplier
        return sum
    }
    function columnWidth(type, baseWidth) {
        if (type === "ingestionJob")
            return Math.max(baseWidth * multiplier, availableWidth - fixedWidth)
        return baseWidth * multiplier
    }
    function cellText(value) {
        return value === undefined || value === null || value === "" ? "-" : String(value)
    }
    function applyResult(result) {
        if (result === ingestResult)
            return
        ingestResult = result
        if (result === JobModel.JobResultSucceeded)
            ingestionCompleted()
    }
    // The job's counts and progress, read from its row of the job model.
    function readJob(jobRow, withResult) {
        var jobs = session.jobModel
        var index = jobs.index(jobRow, 0)
        jobProgress = Number(jobs.data(index, JobModel.ProgressRole))
        var finished = jobs.data(index, JobModel.ItemsFinishedRole)
        var total = jobs.data(index, JobModel.ItemsTotalRole)
        itemsFinished = finished === undefined ? -1 : Number(finished)
        itemsTotal = total === undefined ? -1 : Number(total)
        if (withResult)
            applyResult(Number(jobs.data(index, JobModel.ResultRole)))
    }
    function findJob() {
        var jobs = session.jobModel
        if (!jobs || jobId === "")
            return
        for (var i = 0; i < jobs.rowCount(); ++i)
            if (jobs.data(jobs.index(i, 0), JobModel.IdRole) === jobId)
                readJob(i, true)
    }

    onJobIdChanged: findJob()
    Component.onCompleted: findJob()

    Connections {
        target: session.jobModel
        function onDataChanged(topLeft, bottomRight, roles) {
            if (row.jobId === "")
                return
            var withResult = roles.indexOf(JobModel.ResultRole) >= 0
            for (var i = topLeft.row; i <= bottomRight.row; ++i) {
                var index = session.jobModel.index(i, 0)
                if (session.jobModel.data(index, JobModel.IdRole) === row.jobId)
                    row.readJob(i, withResult)
            }
        }
        function onRowsInserted() { row.findJob() }
    }

    objectName: "storageRow-" + model.name
    width: Math.max(availableWidth, columnModel ? columnModel.totalWidth * multiplier : 0)
    height: 28 * multiplier

    // Row header and cells as on the file rows, so that the test agent lists the storages.
    Item {
        objectName: "storageRowHeader"
        width: 0
        height: parent.height
        Accessible.role: Accessible.RowHeader
        Accessible.name: String(row.rowIndex)
    }

    Row {
        anchors.fill: parent
        Repeater {
            model: row.columnModel
            delegate: Item {
                id: cell
                readonly property string columnType: model.type
                width: row.columnWidth(columnType, model.width)
                height: row.height
                Accessible.role: Accessible.Cell
                Accessible.name: columnType === "ingestionJob" ? row.statusText
                               : columnType === "name" ? row.cellText(row.rowModel.name)
                               : columnType === "device" ? row.cellText(row.rowModel.device)
                               : columnType === "space" ? row.cellText(row.rowModel.space) : ""
                Accessible.description: columnType
                Rectangle {
                    anchors.fill: parent
                    color: row.isDragHovered ? colorHelper.color(Tessarine.Zv_blue)
                         : row.rowIndex % 2 ? colorHelper.color(Tessarine.Zv_white_4)
                                            : colorHelper.color(Tessarine.Zv_white_8)
                }
                ZvLabel {
                    visible: cell.columnType !== "ingestionJob"
                    anchors.fill: parent
                    anchors.leftMargin: 6
                    anchors.rightMargin: 6
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideMiddle
                    text: cell.columnType === "name" ? row.cellText(rowModel.name)
                        : cell.columnType === "device" ? row.cellText(rowModel.device)
                        : cell.columnType === "space" ? row.cellText(rowModel.space) : ""
                }
                RowLayout {
                    visible: cell.columnType === "ingestionJob"
                    anchors.fill: parent
                    anchors.leftMargin: 6
                    anchors.rightMargin: 2
                    spacing: 6
                    ZvIcon {
                        objectName: "statusIcon"
                        visible: !row.isImporting || !row.isSupported
                        source: row.ingestResult === JobModel.JobResultSucceeded ? "qrc:/icons/success-18.svg"
                              : row.ingestResult === JobModel.JobResultCancelled || row.isCancelling ? "qrc:/icons/error-18.svg"
                              : !row.isSupported || row.ingestResult === JobModel.JobResultFailed ? "qrc:/icons/warning-18.svg"
                              : "qrc:/icons/info-18.svg"
                        color: !row.isSupported || row.ingestResult === JobModel.JobResultFailed ? colorHelper.color(Tessarine.Zv_red)
                             : row.ingestResult === JobModel.JobResultSucceeded ? colorHelper.color(Tessarine.Green_green)
                             : "white"
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        ZvLabel {
                            objectName: "statusText"
                            Layout.fillWidth: true
                            elide: Text.ElideMiddle
                            text: row.statusText
                        }
                        ZvProgressBar {
                            objectName: "importProgress"
                            visible: row.isImporting
                            Layout.fillWidth: true
                            barWidth: width
                            value: row.jobProgress
                        }
                    }
                    ZvFlatButton {
                        objectName: "cancelImportButton"
                        visible: row.isImporting
                        currentIcon: "qrc:/icons/close.svg"
                        ZvToolTip { text: qsTr("Cancel import") }
                        onClicked: {
                            row.ingestResult = JobModel.JobResultCancelling
                            storageCommander.cancelJob(row.jobId)
                        }
                    }
                }
            }
        }
    }
    // The model roles for the cells above.
    readonly property var rowModel: model

    HorizontalBorder {
        anchors.top: parent.top
        width: parent.width
        isSelected: row.isSelected && !row.isDragHovered
        isDashed: row.isDragSource
    }
    VerticalBorder {
        anchors.left: parent.left
        height: parent.height
        isSelected: row.isSelected
        isDashed: row.isDragSource
    }
    VerticalBorder {
        anchors.right: parent.right
        height: parent.height
        isSelected: row.isSelected
        isDashed: row.isDragSource
    }
    HorizontalBorder {
        anchors.bottom: parent.bottom
        width: parent.width
        isSelected: row.isSelected || row.isDragHovered
        isDashed: row.isDragSource
    }

    ZvDraggableMouseArea {
        id: mouseArea
        objectName: "storageRowMouseArea"
        anchors.fill: undefined
        width: row.isImporting || row.isCancelling ? row.width / 2 : row.width
        height: row.height
        acceptedButtons: row.isImporting || row.isCancelling ? Qt.NoButton : (Qt.LeftButton | Qt.RightButton)
        contentModel: row.contentModel
        selectionModel: row.selectionModel
        rowIndex: row.rowIndex
        isSelected: row.isSelected
        rowContentRole: StorageModel.SpaceRole
        enableDragTarget: row.isSupported
        dragParent: row.dragParent
        onDragStarted: {
            var selected = row.selectionModel.selectedIndexes
            var first = selected.length > 0 ? selected[0] : row.contentModel.index(row.rowIndex, 0)
            var sourceRow = row.contentModel.mapToSource(first).row
            mimeData = { "application/type": "storage", "application/json": JSON.stringify(sourceRow) }
            row.dragStarted()
        }
        onDragEnded: row.dragEnded()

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
                text: row.cellText(rowModel.name)
            }
        }
    }

    // A drop on a storage only ends the drag.
    DropArea {
        id: dropArea
        anchors.fill: parent
        onDropped: drop => drop.accept()
    }
}
