import QtQuick
import QtQuick.Layouts

// The tool row of a file browser: the editable path box over the browser's preset paths, the
// parent-folder and drives buttons, "New", "Refresh" and the context menu button.
Item {
    id: header

    property var pathModel: null
    // The folder the browser shows, for the parent-folder button.
    property string currentPath: ""
    property alias editText: pathSelector.editText
    readonly property alias currentText: pathSelector.currentText
    property alias showHomeLocationsButton: drivesButton.visible
    property alias enableHomeLocationsButton: drivesButton.enabled
    property alias enableParentDirectoryButton: upButton.enabled
    property alias enableCreateDirectoryButton: newButton.enabled

    signal pathChanged(string newPath)
    signal requestingNewFolder(string newPath)
    signal requestingContextMenu(point position)
    signal refreshRequested()

    // Shows a path without choosing it.
    function showPath(path) {
        var row = pathSelector.find(path)
        if (row >= 0)
            pathSelector.currentIndex = row
        pathSelector.editText = path
    }

    readonly property real multiplier: fontSizes.fontMultiplier
    implicitHeight: 36 * multiplier

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8 * header.multiplier
        anchors.rightMargin: 8 * header.multiplier
        spacing: 6 * header.multiplier

        ZvComboBox {
            id: pathSelector
            objectName: "fileBrowserHeader-pathSelector"
            model: header.pathModel
            textRole: "path"
            valueRole: "path"
            editable: true
            Layout.fillWidth: true
            Layout.minimumWidth: 100 * header.multiplier
            Layout.maximumWidth: 300 * header.multiplier
            onAccepted: header.pathChanged(editText)
            onActivated: index => header.pathChanged(textAt(index))
        }
        ZvButton {
            id: upButton
            objectName: "upButton"
            currentIcon: "qrc:/icons/arrow-upward.svg"
            ZvToolTip { text: qsTr("Go to the parent directory") }
            onClicked: header.pathChanged(header.currentPath + "/..")
        }
        ZvButton {
            id: drivesButton
            objectName: "drivesButton"
            currentIcon: "qrc:/icons/drives.svg"
            ZvToolTip { text: qsTr("Go to drives location") }
            onClicked: header.pathChanged(homeLocationsPath)
        }
        Item { Layout.fillWidth: true }
        ZvButton {
            id: newButton
            objectName: "newButton"
            currentIcon: "qrc:/icons/plus.svg"
            text: qsTr("New")
            colorGroup: Styles.colors.buttonGroups.green
            ZvToolTip { text: qsTr("Create a new folder") }
            onClicked: header.requestingNewFolder(pathSelector.editText)
        }
        ZvButton {
            objectName: "refreshButton"
            currentIcon: "qrc:/icons/reload.svg"
            iconBaseWidth: 12
            iconBaseHeight: 10
            ZvToolTip { text: qsTr("Refresh") }
            onClicked: header.refreshRequested()
        }
        ZvFlatButton {
            id: menuButton
            objectName: "contextMenuButton"
            currentIcon: "qrc:/icons/context_menu.svg"
            iconBaseWidth: 3
            iconBaseHeight: 10
            onClicked: header.requestingContextMenu(mapToGlobal(0, height))
        }
    }
}
