import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vey.Utils

// Where a storage's content goes on the server and what happens to files that exist there
// already.
ZvDialog {
    id: dialog

    property bool showDestination: true
    // A folder of the folder list, "/" and a new folder's name, or a path set from outside
    // while the chooser is hidden.
    property string destinationDirectory: "/"
    property string overwrite: "overwrite"
    property int row: 0
    // The destination as the server names it: its storage's paths lie below its media root.
    readonly property string serverDestination: {
        var path = destinationDirectory.startsWith("/") ? destinationDirectory : "/" + destinationDirectory
        return "/moravelle/media" + (path === "/" ? "" : path.replace(/\/+$/, ""))
    }

    readonly property real multiplier: fontSizes.fontMultiplier
    readonly property bool startEnabled: !(createFolderChoice.checked && newFolderName.text === "")

    function updateDestination() {
        if (!showDestination)
            return
        if (createFolderChoice.checked) {
            destinationDirectory = "/" + newFolderName.text
        } else {
            var index = folderList.currentIndex
            var model = session.serverDirectoryModel
            destinationDirectory = model && index >= 0 ? String(model.data(model.index(index, 0), Qt.DisplayRole)) : "/"
        }
    }

    title: qsTr("Import storage")
    width: 450 * multiplier
    height: (showDestination ? 520 : 380) * multiplier
    // Entries are objects so that "Start Import" follows startEnabled in place: a plain array
    // naming startEnabled is rebuilt on each change, and the dialog's buttons with it, which
    // destroys a button while it is being clicked or held.
    buttonModel: [cancelEntry, startEntry]
    QtObject {
        id: cancelEntry
        readonly property string text: qsTr("Cancel")
        readonly property int colorGroup: Tessarine.RedColorGroup
        readonly property bool accept: false
    }
    QtObject {
        id: startEntry
        readonly property string text: qsTr("Start Import")
        readonly property int colorGroup: Tessarine.GreenColorGroup
        readonly property bool accept: true
        readonly property bool enabled: dialog.startEnabled
    }
    onVisibleChanged: if (visible) updateDestination()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8 * dialog.multiplier
        spacing: 8 * dialog.multiplier

        ZvLabel {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: qsTr("The contents of the USB drive will be imported to the server. Only compatible file formats will be included.")
        }
        ColumnLayout {
            visible: dialog.showDestination
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 8 * dialog.multiplier
            ZvLabel { text: qsTr("Choose a folder:") }
            ButtonGroup { id: destinationGroup }
            ZvRadioButton {
                id: selectFolderChoice
                objectName: "selectFolderChoice"
                text: qsTr("Select destination folder")
                checked: true
                ButtonGroup.group: destinationGroup
                onCheckedChanged: dialog.updateDestination()
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 80 * dialog.multiplier
                color: Colors.zv_black_30
                radius: 6
                ZvListView {
                    id: folderList
                    objectName: "folderList"
                    anchors.fill: parent
                    anchors.margins: 4
                    enabled: selectFolderChoice.checked
                    clip: true
                    model: session.serverDirectoryModel
                    currentIndex: 0
                    onCurrentIndexChanged: dialog.updateDestination()
                    delegate: ZvLabel {
                        width: folderList.width
                        height: 24 * dialog.multiplier
                        verticalAlignment: Text.AlignVCenter
                        leftPadding: 6
                        text: model.name !== undefined ? model.name : model.display
                        color: ListView.isCurrentItem ? Colors.zv_blue_lighter : Colors.zv_white_70
                        MouseArea {
                            anchors.fill: parent
                            onClicked: folderList.currentIndex = index
                        }
                    }
                }
            }
            ZvRadioButton {
                id: createFolderChoice
                objectName: "createFolderChoice"
                text: qsTr("Create a new folder")
                ButtonGroup.group: destinationGroup
                onCheckedChanged: dialog.updateDestination()
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8 * dialog.multiplier
                ZvLabel {
                    text: qsTr("New folder name:")
                    opacity: createFolderChoice.checked ? 1 : 0.3
                }
                ZvTextInput {
                    id: newFolderName
                    objectName: "newFolderName"
                    Layout.fillWidth: true
                    implicitHeight: 24 * dialog.multiplier
                    placeholder: qsTr("New folder name")
                    maximumLength: 254
                    enabled: createFolderChoice.checked
                    // A slash would make a path of it.
                    validator: RegularExpressionValidator { regularExpression: /[^\/]*/ }
                    onTextChanged: dialog.updateDestination()
                }
            }
        }
        ZvLabel { text: qsTr("Overwrite existing files?") }
        ButtonGroup { id: overwriteGroup }
        Repeater {
            model: [
                { "text": qsTr("Yes, overwrite if exists"), "mode": "overwrite", "tip": qsTr("This replaces all existing files.") },
                { "text": qsTr("Yes, overwrite if older"), "mode": "overwriteOld", "tip": qsTr("This replaces all files which are older.") },
                { "text": qsTr("No, skip existing files"), "mode": "skip", "tip": qsTr("This does not replace file if it already exists.") }
            ]
            delegate: RowLayout {
                spacing: 4
                ZvRadioButton {
                    objectName: "overwrite-" + modelData.mode
                    text: modelData.text
                    checked: dialog.overwrite === modelData.mode
                    ButtonGroup.group: overwriteGroup
                    onToggled: if (checked) dialog.overwrite = modelData.mode
                }
                ZvIcon {
                    source: "qrc:/icons/info-18.svg"
                    ZvToolTip { text: modelData.tip; delay: 400 }
                }
            }
        }
        Item { Layout.fillHeight: !dialog.showDestination }
    }
}
