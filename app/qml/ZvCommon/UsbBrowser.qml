import QtQuick
import QtQuick.Layouts
import QtQml.Models
import Vey.Models

// The server's storage devices: import a supported one into a server folder, follow and
// cancel its import, eject it.
ZvFrame {
    id: browser

    property var storageModel: null
    property var filterStorageModel: null
    property var filesModel: null
    property var headerModel: null
    readonly property bool isSupported: {
        if (!filterStorageModel || !storageModel || selection.selectedIndexes.length !== 1)
            return false
        var source = filterStorageModel.mapToSource(selection.selectedIndexes[0])
        return storageModel.data(source, StorageModel.SupportedRole) === true
    }

    signal dragStarted()
    signal dragEnded()

    function selectedStorageRow() {
        var selected = selection.selectedIndexes
        if (selected.length === 0)
            return -1
        return filterStorageModel.mapToSource(selected[0]).row
    }

    color: "transparent"

    ItemSelectionModel {
        id: selection
        model: browser.filterStorageModel
    }

    Connections {
        target: session.jobModel
        function onDataChanged(topLeft, bottomRight, roles) {
            storageCommander.notifyStorageJobChange(topLeft, bottomRight, roles)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        UsbBrowserHeader {
            id: header
            objectName: "usbBrowserHeader"
            Layout.fillWidth: true
            isInternal: !!browser.filterStorageModel
                        && browser.filterStorageModel.filter === StorageDeviceType.Internal
            enableImportButton: browser.isSupported
            enableEjectButton: selection.selectedIndexes.length === 1
            onIngestRequested: {
                var row = browser.selectedStorageRow()
                if (row < 0)
                    return
                var dialog = browser.importDialog()
                dialog.row = row
                dialog.show()
            }
            onEjectRequested: {
                var row = browser.selectedStorageRow()
                if (row >= 0)
                    storageCommander.eject(row)
                selection.clear()
            }
        }

        ZvHeaderListView {
            id: list
            objectName: "UsbBrowser-fileList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentModel: browser.filterStorageModel
            headerModel: browser.headerModel
            selectionModel: selection
            headerWidth: Math.max(width, browser.headerModel ? browser.headerModel.totalWidth * fontSizes.fontMultiplier : 0)
            headerDelegate: Component {
                UsbListHeaderDelegate {
                    columnModel: browser.headerModel
                    availableWidth: list.width
                }
            }
            contentDelegate: Component {
                UsbListRowDelegate {
                    columnModel: browser.headerModel
                    contentModel: browser.filterStorageModel
                    selectionModel: selection
                    availableWidth: list.width
                    dragParent: browser.Window.contentItem
                    onDragStarted: browser.dragStarted()
                    onDragEnded: browser.dragEnded()
                    onIngestionCompleted: if (browser.filesModel) browser.filesModel.reload()
                }
            }
            onSelectionCleared: selection.clear()
        }
    }

    // The import dialog, a window of its own: made on the first import and kept.
    property ImportStorageDialog storageDialog: null
    function importDialog() {
        if (!storageDialog)
            storageDialog = importDialogComponent.createObject(browser)
        return storageDialog
    }
    Component {
        id: importDialogComponent
        ImportStorageDialog {
            objectName: "importStorageDialog"
            onAccepted: {
                selection.clear()
                storageCommander.ingest(row, destinationDirectory, overwrite)
            }
        }
    }
}
