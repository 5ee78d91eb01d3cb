import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZvCommon
import Vey.Models
import Vey.Utils

// The collection selector (renamed in place), and the buttons to make a collection and to open
// the collection menu.
Item {
    id: header

    readonly property string namePrefix: "collections-panel-collectionsBrowserHeader-"
    readonly property real multiplier: fontSizes.fontMultiplier
    property int selectedCollectionNumber: -1
    property string selectedCollectionName: ""
    readonly property alias selector: selector
    // Follows the session's signals; a view made while a server is connected starts so.
    property bool isConnected: false

    signal collectionSelected(int row, int collectionNumber)
    signal collectionCreationRequested()
    signal collectionRenameRequested(int collectionNumber, string name)
    signal contextMenuOpened()

    function applySelection(row) {
        selector.currentIndex = row
        if (collectionModel.rowCount() > 0 && row >= 0) {
            var index = collectionModel.index(row, 0)
            selectedCollectionNumber = collectionModel.data(index, CollectionModel.CollectionNumberRole)
            selectedCollectionName = collectionModel.data(index, CollectionModel.EditTextRole)
            collectionModel.setSelectedCollectionIndex(selectedCollectionNumber)
        } else {
            selectedCollectionNumber = -1
            selectedCollectionName = ""
        }
        collectionSelected(row, selectedCollectionNumber)
    }
    // The row of that collection, -1 when it does not exist.
    function rowOf(collectionNumber) {
        for (var row = 0; row < collectionModel.rowCount(); ++row)
            if (collectionModel.data(collectionModel.index(row, 0),
                                     CollectionModel.CollectionNumberRole) === collectionNumber)
                return row
        return -1
    }

    implicitHeight: 32 * multiplier

    // The selected collection's name as it is now: a rename (here or by another client) keeps
    // the selection, and the name is what the removal question shows.
    function refreshSelectedName() {
        var row = rowOf(selectedCollectionNumber)
        if (row >= 0)
            selectedCollectionName = collectionModel.data(collectionModel.index(row, 0),
                                                          CollectionModel.EditTextRole)
    }

    Connections {
        target: collectionModel
        function onSelectionChanged(collection, row) { header.applySelection(row) }
        function onDataChanged() { header.refreshSelectedName() }
        function onModelReset() { header.refreshSelectedName() }
        function onLayoutChanged() { header.refreshSelectedName() }
    }
    Connections {
        target: session
        function onConnected() {
            header.isConnected = true
            header.applySelection(0)
        }
        function onDisconnected() { header.isConnected = false }
    }
    Component.onCompleted: {
        if (!session.connectionProvider.isServerConnected())
            return
        isConnected = true
        applySelection(0)
    }

    RowLayout {
        anchors.fill: parent
        spacing: 8 * header.multiplier

        ZvComboBox {
            id: selector
            objectName: header.namePrefix + "collectionSelector"
            Layout.minimumWidth: 100 * header.multiplier
            Layout.maximumWidth: 300 * header.multiplier
            Layout.preferredWidth: 200 * header.multiplier
            enabled: header.isConnected
            enableEditing: true
            model: collectionModel
            textRole: editable ? "editText" : "displayText"
            onActivated: row => header.applySelection(row)
            onEditingFinished: header.collectionRenameRequested(header.selectedCollectionNumber,
                                                                editText)
            Component.onCompleted: popup.contentItem.objectName = header.namePrefix + "collection-list"
        }
        ZvFlatButton {
            objectName: header.namePrefix + "editButton"
            enabled: header.isConnected && header.selectedCollectionNumber > 0
            currentIcon: "qrc:/icons/edit.svg"
            ToolTip.text: qsTr("Edit collection name")
            onClicked: selector.beginEditing()
        }
        Item { Layout.fillWidth: true }
        ZvButton {
            objectName: "newCollectionButton"
            enabled: header.isConnected
            text: qsTr("New")
            currentIcon: "qrc:/icons/plus.svg"
            colorGroup: Styles.colors.buttonGroups.green
            ToolTip.text: qsTr("Create a new collection")
            onClicked: header.collectionCreationRequested()
        }
        ZvFlatButton {
            objectName: header.namePrefix + "menuButton"
            enabled: header.isConnected
            currentIcon: "qrc:/icons/context_menu.svg"
            iconBaseWidth: 3
            iconBaseHeight: 10
            onClicked: header.contextMenuOpened()
        }
    }
}
