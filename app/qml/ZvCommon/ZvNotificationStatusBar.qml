import QtQuick
import Vey
import "scripts/notifications.js" as NotificationScripts
import Vey.Models

// One coloured pill per message type with pending notifications and their number; a click
// anywhere on the bar opens the list of all notifications.
Rectangle {
    id: bar

    property alias manager: statusModel.manager
    readonly property var geometry: Styles.geometry.notification.statusBar

    signal notificationDialogRequested()

    color: Colors.slate_grey_900
    implicitHeight: pills.height
    // Nothing pending, nothing shown: an empty pill box reads as a notification left behind.
    implicitWidth: pills.count > 0 ? pills.width : 0

    ZvListView {
        id: pills
        objectName: "notification-pills"
        orientation: ListView.Horizontal
        height: bar.geometry.height
        width: count * (bar.geometry.width + bar.geometry.spacing)
        spacing: bar.geometry.spacing
        interactive: false
        clip: true
        model: NotificationStatusModel {
            id: statusModel
            manager: notificationManager
        }
        delegate: Rectangle {
            objectName: "notification-pill"
            readonly property int messageType: model.type
            readonly property int pending: model.count
            width: bar.geometry.width
            height: bar.geometry.height
            radius: height / 2
            color: NotificationScripts.getMessageIconColor(model.type)

            Item {
                anchors.fill: parent
                anchors.leftMargin: bar.geometry.spacing
                anchors.rightMargin: bar.geometry.spacing
                anchors.topMargin: -2
                ZvIcon {
                    id: pillIcon
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    baseWidth: 12
                    baseHeight: 12
                    source: NotificationScripts.getMessageIcon(model.type)
                    color: Colors.zv_white
                }
                Text {
                    objectName: "notification-pill-count"
                    textFormat: Text.PlainText
                    anchors.left: pillIcon.right
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignHCenter
                    text: model.count
                    color: Colors.zv_white
                    font.weight: Font.DemiBold
                    font.pixelSize: Math.round(14 * Styles.m)
                }
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: {
            console.debug("Clicked notification status bar...")
            bar.notificationDialogRequested()
            if (!bar.dialog)
                bar.dialog = dialogComponent.createObject(bar)
            bar.dialog.show()
        }
    }

    // The bar's own list dialog, a window of its own: made on the first click and kept, so
    // that the status bar does not build a window nobody may open.
    property NotificationDialog dialog: null
    Component {
        id: dialogComponent
        NotificationDialog {}
    }
}
