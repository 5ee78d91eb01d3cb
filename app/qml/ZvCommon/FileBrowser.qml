import QtQuick
import QtQuick.Layouts
import QtQml.Models
import Vey.Models
import Vey.Utils

// A browser of one file system: its header with the path box, the list of the folder shown,
// drops of rows and storages, folder creation and removal, and the transfer indicator while
// operations of its file system run.
ZvFrame {
    id: browser

    property var filesModel: null
    property var headerModel: null
    property var presetPathModel: null
    readonly property string currentPath: filesModel ? filesModel.directoryPath : ""
    readonly property var fileSystem: filesModel ? filesModel.fileSystem : null
    readonly property bool isLoading: fileSystem ? fileSystem.isLoading : false
    readonly property bool isReady: fileSystem ? fileSystem.isReady : false
    readonly property bool isLocalFileSystem: !!fileSystem && !!session.localFilesModel
                                              && fileSystem === session.localFilesModel.fileSystem
    readonly property bool isBusy: isLocalFileSystem
                                   ? isLoading
                                   : isLoading || progression.activeOperationCount > 0
                                     || progression.pendingOperationCount > 0
    // The drives page lists volumes, not a folder; it exists only on other desktop systems.
    readonly property bool hasDrivesPage: Qt.platform.os === "windows" || Qt.platform.os === "osx"
    readonly property bool isRealFolder: !(hasDrivesPage && currentPath === homeLocationsPath)
    readonly property alias selectionModel: selection

    signal dragStarted()
    signal dragEnded()

    // A folder name must stay one plain path element: no "/", no control characters, and
    // neither "." nor "..".
    function isValidFolderName(name) {
        if (name === "" || name === "." || name === ".." || name.indexOf("/") >= 0)
            return false
        for (var i = 0; i < name.length; ++i) {
            var code = name.charCodeAt(i)
            if (code < 0x20 || code === 0x7f)
                return false
        }
        return true
    }
    function changePath(path) {
        if (!filesModel)
            return
        filesModel.directoryPath = path
        selection.clear()
    }
    function acceptTypedPath(path) {
        if (presetPathModel) {
            var known = false
            for (var i = 0; i < presetPathModel.rowCount(); ++i)
                if (presetPathModel.data(presetPathModel.index(i, 0), PathModel.PathRole) === path)
                    known = true
            if (!known)
                presetPathModel.append(path)
        }
        changePath(path)
    }
    function directoryPath() {
        return currentPath.endsWith("/") ? currentPath : currentPath + "/"
    }
    function openCreateFolderDialog() {
        var dialog = uimessages.openTextInputDialog(qsTr("Create directory"), qsTr("Directory name:"),
                                                    qsTr("CREATE"))
        dialog.confirmed.connect(function(values) {
            if (values.length !== 1 || values[0] === "")
                return
            if (!isValidFolderName(values[0])) {
                console.warn("Refusing folder name", JSON.stringify(values[0]))
                uimessages.openErrorDialog(qsTr("Create directory"),
                                           qsTr("A folder name cannot be \".\" or \"..\", nor contain \"/\" or control characters."))
                return
            }
            session.fileSystemOperations.createDirectory(fileSystem, directoryPath() + values[0])
        })
    }
    function selectedRows() {
        var rows = []
        var indexes = selection.selectedIndexes
        for (var i = 0; i < indexes.length; ++i) {
            rows.push({
                "name": filesModel.data(indexes[i], FilesModel.NameRole),
                "path": filesModel.data(indexes[i], FilesModel.AbsolutePathRole),
                "isDirectory": filesModel.data(indexes[i], FilesModel.IsDirectoryRole) === true
            })
        }
        return rows
    }
    function removeSelected() {
        var rows = selectedRows()
        if (rows.length === 0)
            return
        var dialog = rows.length === 1
                ? uimessages.openConfirmationDialog(qsTr("Remove item?"),
                      qsTr("Are you sure you want to remove the item \"%1\"?").arg(rows[0].name))
                : uimessages.openConfirmationDialog(qsTr("Remove items?"),
                      qsTr("Are you sure you want to remove %1 items?").arg(rows.length))
        var base = directoryPath()
        var system = fileSystem
        dialog.confirmed.connect(function() {
            for (var i = 0; i < rows.length; ++i) {
                if (rows[i].name === "" || rows[i].name === "..")
                    continue
                session.fileSystemOperations.remove(system, base + rows[i].name
                                                            + (rows[i].isDirectory ? "/" : ""))
            }
            selection.clear()
        })
    }
    function openContextMenu(position) {
        var local = browser.mapFromGlobal(position.x, position.y)
        contextMenu.popup(browser, local.x, local.y)
    }
    // A drop on a folder row targets that folder; elsewhere the folder shown.
    function handleDrop(source, targetPath) {
        if (!source)
            return
        var mime = source.Drag.mimeData
        if (mime && mime["application/type"] === "storage") {
            if (isLocalFileSystem) {
                console.log("Wrong file system to drop storage to.")
                return
            }
            var dialog = browser.importDialog()
            dialog.row = parseInt(mime["application/json"])
            dialog.destinationDirectory = targetPath
            dialog.show()
            return
        }
        fileSystemDropHandler.dropDrag(source.Drag, fileSystem, targetPath)
    }

    color: "transparent"

    ItemSelectionModel {
        id: selection
        model: browser.filesModel
    }

    FileSystemOperationsModel {
        id: operationsModel
        includeFilter: browser.fileSystem ? [browser.fileSystem] : []
    }
    FileSystemProgression {
        id: progression
        targetFileSystem: browser.isLocalFileSystem ? null : browser.fileSystem
    }

    Connections {
        target: browser.fileSystem
        ignoreUnknownSignals: true
        function onIsReadyChanged(ready) {
            if (ready && browser.presetPathModel && browser.presetPathModel.rowCount() > 0)
                browser.changePath(browser.presetPathModel.data(browser.presetPathModel.index(0, 0),
                                                                PathModel.PathRole))
        }
    }
    Connections {
        target: fileSystemDropHandler
        function onReplaceConfirmationRequested(mime, targetFileSystem, targetPath, existingNames) {
            if (targetFileSystem !== browser.fileSystem)
                return
            var dialog = uimessages.openConfirmationDialog(qsTr("Replace existing items?"),
                    existingNames.length === 1
                        ? qsTr("\"%1\" already exists in the target folder. Do you want to replace it?").arg(existingNames[0])
                        : qsTr("%1 items already exist in the target folder. Do you want to replace them?").arg(existingNames.length))
            dialog.confirmed.connect(function() {
                fileSystemDropHandler.dropMimeDataReplacing(mime, targetFileSystem, targetPath)
            })
        }
    }

    onCurrentPathChanged: header.showPath(currentPath)

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        FileBrowserHeader {
            id: header
            objectName: "fileBrowserHeader"
            Layout.fillWidth: true
            enabled: browser.isReady && !browser.isBusy
            pathModel: browser.presetPathModel
            currentPath: browser.currentPath
            showHomeLocationsButton: browser.isLocalFileSystem && browser.hasDrivesPage
            enableHomeLocationsButton: browser.isRealFolder
            enableCreateDirectoryButton: browser.isRealFolder
            enableParentDirectoryButton: !!browser.fileSystem && browser.currentPath !== homeLocationsPath
                                         && browser.fileSystem.isValidDirectoryPath(browser.currentPath + "/..")
            onPathChanged: newPath => browser.acceptTypedPath(newPath)
            onRequestingNewFolder: browser.openCreateFolderDialog()
            onRequestingContextMenu: position => browser.openContextMenu(position)
            onRefreshRequested: if (browser.filesModel) browser.filesModel.reload()
        }

        ZvHeaderListView {
            id: fileList
            objectName: "fileList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            enabled: browser.isReady && !browser.isBusy
            clip: true
            contentModel: browser.filesModel
            headerModel: browser.headerModel
            selectionModel: selection
            headerWidth: Math.max(width, browser.headerModel ? browser.headerModel.totalWidth * fontSizes.fontMultiplier : 0)
            headerDelegate: Component {
                FileListHeaderDelegate {
                    columnModel: browser.headerModel
                    availableWidth: fileList.width
                }
            }
            contentDelegate: Component {
                FileListRowDelegate {
                    columnModel: browser.headerModel
                    contentModel: browser.filesModel
                    selectionModel: selection
                    availableWidth: fileList.width
                    dragParent: browser.Window.contentItem
                    onDragStarted: browser.dragStarted()
                    onDragEnded: browser.dragEnded()
                    onRowRightClicked: (isDirectory, name, row, globalPoint) => {
                        if (name !== "..")
                            browser.openContextMenu(globalPoint)
                    }
                    onRowActivated: (isDirectory, name, absolutePath, row) => {
                        if (isDirectory)
                            browser.changePath(absolutePath)
                    }
                    onItemDropped: source => browser.handleDrop(source, isFolder
                            ? browser.directoryPath() + model.name + "/" : browser.directoryPath())
                }
            }
            onRightClicked: mousePoint => browser.openContextMenu(mousePoint)
            onSelectionCleared: selection.clear()
            onSelectedAll: {
                for (var i = 0; i < browser.filesModel.rowCount(); ++i)
                    selection.select(browser.filesModel.index(i, 0), ItemSelectionModel.Select)
            }
            onItemDropped: source => browser.handleDrop(source, browser.directoryPath())
        }
    }

    FileTransferIndicator {
        objectName: "transferIndicator"
        anchors.centerIn: parent
        visible: browser.isBusy
        progress: operationsModel.totalProgress
        activeCount: progression.activeOperationCount
        pendingCount: progression.pendingOperationCount
        onAbortRequested: session.fileSystemOperations.abortOperations(browser.fileSystem)
    }

    ZvMenu {
        id: contextMenu
        objectName: "fileBrowserContextMenu"
        ZvMenuItem {
            objectName: "createDirectoryItem"
            text: qsTr("Create directory...")
            enabled: browser.isRealFolder
            onTriggered: browser.openCreateFolderDialog()
        }
        ZvMenuItem {
            objectName: "removeItem"
            text: qsTr("Remove...")
            enabled: browser.isRealFolder
            onTriggered: browser.removeSelected()
        }
    }

    // The import dialog of a dropped storage, a window of its own: made on the first drop and
    // kept, so that opening the FILES page builds no window nobody asked for.
    property ImportStorageDialog droppedStorageDialog: null
    function importDialog() {
        if (!droppedStorageDialog)
            droppedStorageDialog = importDialogComponent.createObject(browser)
        return droppedStorageDialog
    }
    Component {
        id: importDialogComponent
        ImportStorageDialog {
            objectName: "dropImportStorageDialog"
            showDestination: false
            onAccepted: storageCommander.ingest(row, destinationDirectory, overwrite)
        }
    }
}
