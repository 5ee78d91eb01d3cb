import QtQuick
import QtQuick.Layouts

// The tool row of the storages list: which devices it shows, and Import and Eject for
// external ones.
Item {
    id: header

    property bool isInternal: false
    property alias enableImportButton: importButton.enabled
    property alias enableEjectButton: ejectButton.enabled

    signal ingestRequested()
    signal ejectRequested()

    readonly property real multiplier: fontSizes.fontMultiplier
    implicitHeight: 36 * multiplier

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8 * header.multiplier
        anchors.rightMargin: 8 * header.multiplier
        spacing: 6 * header.multiplier

        ZvLabel {
            objectName: "usbBrowserHeader-title"
            text: header.isInternal ? qsTr("Internal devices") : qsTr("External devices")
        }
        Item { Layout.fillWidth: true }
        ZvButton {
            id: importButton
            objectName: "importButton"
            visible: !header.isInternal
            text: qsTr("Import")
            colorGroup: Styles.colors.buttonGroups.green
            ZvToolTip { text: qsTr("Import storage contents") }
            onClicked: header.ingestRequested()
        }
        ZvButton {
            id: ejectButton
            objectName: "ejectButton"
            visible: !header.isInternal
            currentIcon: "qrc:/icons/eject.svg"
            text: qsTr("Eject")
            ZvToolTip { text: qsTr("Eject selected storage") }
            onClicked: header.ejectRequested()
        }
    }
}
