import QtQuick
import Vey.Models
import Vey.Utils

// Every notification, pending and accepted alike, newest first; none can be accepted here.
ZvDialog {
    id: dialog
    objectName: "notification-dialog"

    width: 650 * Styles.m
    height: 500 * Styles.m
    title: qsTr("Notifications")
    buttonModel: [ { text: qsTr("CLOSE"), accept: true, colorGroup: Tessarine.GreenColorGroup } ]

    ZvListView {
        id: list
        objectName: "notification-list"
        anchors.fill: parent
        clip: true
        spacing: 1
        model: AllNotificationModel { manager: notificationManager }
        delegate: ZvNotification {
            objectName: "notification-entry"
            width: list.width
            implicitHeight: Styles.geometry.notification.height
            title: model.title
            details: model.details
            dateTime: model.dateTime
            accepted: model.accepted
            type: model.type
            showAcceptButton: false
            // One entry of the list for the test agent.
            Accessible.role: Accessible.ListItem
            Accessible.name: model.title
            Accessible.description: model.details
        }
    }
}
