import QtQuick
import QtQuick.Controls
import ZvCommon
import Vey.Models
import Vey.Utils

// The MEDIA page: the server's files beside the media collections. Panel widths are kept in
// MEDIA_SPLITTER, server files first.
ZvQMLWidget {
    id: rootView
    objectName: "mediaView"

    readonly property string splitterKey: "MEDIA_SPLITTER"
    property bool restored: false

    function selectCollection(collectionNumber) {
        console.debug("Selecting collection " + collectionNumber)
        collectionsBrowser.selectCollection(collectionNumber)
    }
    function handleResizeFinished() {
        // Until the stored widths are read, the panels' widths are only their defaults.
        if (!restored)
            return
        session.configuration.setValues(splitterKey, [serverPanel.width, collectionsPanel.width])
    }
    function restoreWidths() {
        var widths = session.configuration.values(splitterKey)
        if (widths.length > 0) {
            var server = Number(widths[0])
            serverPanel.isMinimized = server < serverPanel.minWidth
            serverPanel.SplitView.preferredWidth = server
        }
        if (widths.length > 1)
            collectionsPanel.SplitView.preferredWidth = Number(widths[1])
        restored = true
    }

    ServerFilesColumnModel { id: serverColumns }

    ZvSplitView {
        id: splitView
        objectName: "mediaSplitView"
        anchors.fill: parent
        anchors.margins: Styles.geometry.frame.margin
        orientation: Qt.Horizontal
        onResizingChanged: rootView.handleResizeFinished()
        Component.onCompleted: rootView.restoreWidths()

        ShrinkableFrame {
            id: serverPanel
            objectName: "server-files-panel"
            name: qsTr("Server files")
            minWidth: 335
            showShrinkButton: true
            collapseLeft: true
            // A split view fills one panel only: the collections take what is left.
            SplitView.preferredWidth: 420
            onCollapseChanged: rootView.handleResizeFinished()
            FileBrowser {
                objectName: "mediaServerFilesBrowser"
                anchors.fill: parent
                filesModel: session.serverFilesModel
                headerModel: serverColumns
                presetPathModel: session.serverFilesPathModel
            }
        }
        ShrinkableFrame {
            id: collectionsPanel
            objectName: "collections-panel"
            name: qsTr("Collections")
            minWidth: 400
            showShrinkButton: false
            SplitView.fillWidth: true
            CollectionsBrowser {
                id: collectionsBrowser
                objectName: "collections-browser"
                anchors.fill: parent
                dragParent: rootView
                enabled: !!session.serverFilesModel && !!session.serverFilesModel.fileSystem
                         && session.serverFilesModel.fileSystem.isReady
            }
        }
    }
}
