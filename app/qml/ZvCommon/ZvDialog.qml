import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Vey.Utils
import ZvEffects

// The frameless dialog window of the QML dialogs: a shadowed card with a title row, the
// dialog's content and a row of buttons from buttonModel.
Window {
    id: dialog

    default property alias dialogContent: contentArea.data
    property alias buttonModel: buttonRepeater.model
    property bool rejectOnEscapePress: true
    // Without a compositor a transparent margin shows black: the card then fills the window.
    readonly property bool shadowed: typeof translucentWindows === "undefined" || translucentWindows

    signal accepted()
    signal rejected()

    color: shadowed ? colorHelper.color(Tessarine.Transparent) : Colors.zv_slate_grey_800
    flags: Qt.Dialog | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    minimumWidth: 100
    minimumHeight: 50

    // Centred on the main window when its context publishes one; elsewhere where Qt puts it.
    onVisibilityChanged: {
        if (dialog.visibility === Window.Hidden || typeof mainWindow === "undefined" || !mainWindow)
            return
        x = mainWindow.x + (mainWindow.width - width) / 2
        y = mainWindow.y + (mainWindow.height - height) / 2
    }

    function finish(accept, close) {
        if (accept)
            dialog.accepted()
        else
            dialog.rejected()
        if (close !== false)
            dialog.close()
    }

    // Takes the keyboard focus from the fields on a click into empty space.
    MouseArea {
        anchors.fill: parent
        z: -1
        onPressed: mouse => { card.forceActiveFocus(); mouse.accepted = false }
    }

    Shadow {
        visible: dialog.shadowed
        anchors.fill: card
        source: card
        color: Styles.colors.frame.dropShadow
        blur: 0.3
        offsetX: 1
        offsetY: 20
    }

    Rectangle {
        id: card
        objectName: "card"
        anchors.centerIn: parent
        width: dialog.width
        height: dialog.height - (dialog.shadowed ? 40 : 0)
        radius: dialog.shadowed ? 10 : 0
        border.width: Styles.geometry.frame.border
        border.color: Styles.colors.frame.border
        color: Colors.zv_slate_grey_800
        focus: true

        Keys.onEscapePressed: event => {
            event.accepted = true
            if (dialog.rejectOnEscapePress)
                dialog.rejected()
            dialog.close()
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.leftMargin: 16
                Layout.rightMargin: 8
                ZvLabel {
                    objectName: "titleLabel"
                    style: Styles.zv_h3
                    text: dialog.title
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                }
                ZvFlatButton {
                    objectName: "closeButton"
                    currentIcon: "qrc:/icons/close.svg"
                    Layout.preferredWidth: 48
                    Layout.preferredHeight: 48
                    Layout.alignment: Qt.AlignVCenter
                    onClicked: dialog.close()
                }
            }
            Item {
                id: contentArea
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.topMargin: 16
                Layout.leftMargin: 13
                Layout.rightMargin: 13
                Layout.bottomMargin: 16
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: 16
                Layout.leftMargin: 16
                Layout.rightMargin: 21
                spacing: 10
                Item { Layout.fillWidth: true }
                Repeater {
                    id: buttonRepeater
                    delegate: ZvButton {
                        readonly property var entry: typeof modelData === "object" && modelData !== null ? modelData : model
                        text: entry.text
                        objectName: entry.accept ? "acceptButton" : "cancelButton"
                        colorGroup: Styles.colors.buttonGroups.getColorGroup(entry.colorGroup)
                        implicitHeight: 32
                        radius: 6
                        enabled: entry.enabled === undefined ? true : entry.enabled
                        onClicked: dialog.finish(entry.accept, entry.close)
                    }
                }
            }
        }
    }
}
