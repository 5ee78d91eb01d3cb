import QtQuick
import QtQuick.Controls
import ZvCommon
import Vey.Models
import Vey.Utils

// The FILES tab: the local disk, the server's storage and the server's storage devices side
// by side. Pane widths are kept in FILES_SPLITTER.
ZvQMLWidget {
    id: root
    objectName: "filesViewRoot"

    readonly property string splitterKey: "FILES_SPLITTER"
    property bool restored: false

    function saveWidths() {
        if (!restored)
            return
        var widths = [localPanel.width, serverPanel.width]
        if (storagePanel.visible)
            widths.push(storagePanel.width)
        session.configuration.setValues(splitterKey, widths)
    }
    function restoreWidths() {
        var widths = session.configuration.values(splitterKey)
        if (widths.length > 0) {
            var local = Number(widths[0])
            localPanel.isMinimized = local < localPanel.minWidth
            localPanel.SplitView.preferredWidth = local
        }
        if (widths.length > 1)
            serverPanel.SplitView.preferredWidth = Number(widths[1])
        if (widths.length > 2) {
            var storage = Number(widths[2])
            storagePanel.isMinimized = storage < storagePanel.minWidth
            storagePanel.SplitView.preferredWidth = storage
        }
        restored = true
    }
    // A drag of file rows may not land on the storages, a storage only on the server files.
    function dragStarted(fromStorages) {
        if (fromStorages)
            localPanel.enabled = false
        else
            storagePanel.enabled = false
    }
    function dragEnded() {
        localPanel.enabled = true
        serverPanel.enabled = true
        storagePanel.enabled = true
    }

    Component.onCompleted: restoreWidths()

    LocalFilesColumnModel { id: localColumns }
    ServerFilesColumnModel { id: serverColumns }
    ServerUsbColumnModel { id: storageColumns }

    ZvSplitView {
        id: splitView
        objectName: "filesSplitView"
        anchors.fill: parent
        anchors.margins: Styles.geometry.frame.margin
        orientation: Qt.Horizontal
        onResizingChanged: root.saveWidths()

        ShrinkableFrame {
            id: localPanel
            objectName: "localFilesPanel"
            name: qsTr("Local files")
            minWidth: 335
            showShrinkButton: true
            collapseLeft: true
            SplitView.preferredWidth: 420
            onCollapseChanged: root.saveWidths()
            FileBrowser {
                objectName: "localFilesBrowser"
                anchors.fill: parent
                filesModel: session.localFilesModel
                headerModel: localColumns
                presetPathModel: session.localFilesPathModel
                onDragStarted: root.dragStarted(false)
                onDragEnded: root.dragEnded()
            }
        }
        ShrinkableFrame {
            id: serverPanel
            objectName: "serverFilesPanel"
            name: qsTr("Server files")
            minWidth: 335
            showShrinkButton: false
            SplitView.fillWidth: true
            FileBrowser {
                objectName: "serverFilesBrowser"
                anchors.fill: parent
                filesModel: session.serverFilesModel
                headerModel: serverColumns
                presetPathModel: session.serverFilesPathModel
                onDragStarted: root.dragStarted(false)
                onDragEnded: root.dragEnded()
            }
        }
        ShrinkableFrame {
            id: storagePanel
            objectName: "serverStoragePanel"
            name: qsTr("Server storages")
            minWidth: 335
            showShrinkButton: true
            collapseLeft: false
            visible: session.filterStorageModel.filteredRowCount > 0
            SplitView.preferredWidth: 420
            onCollapseChanged: root.saveWidths()
            UsbBrowser {
                objectName: "usbBrowser"
                anchors.fill: parent
                storageModel: session.storageModel
                filterStorageModel: session.filterStorageModel
                filesModel: session.serverFilesModel
                headerModel: storageColumns
                onDragStarted: root.dragStarted(true)
                onDragEnded: root.dragEnded()
            }
        }
    }
}
