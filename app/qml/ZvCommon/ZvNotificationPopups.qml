import QtQuick
import Vey
import Vey.Models
import ZvEffects

// The pending notification as a popup standing on the bottom edge: the list is turned upside
// down (and each popup back), so new popups rise into view and accepted ones sink out of it.
// A popup stays until the operator closes it or a more pressing one takes its place.
Item {
    id: popups

    readonly property real shadowOffset: 10
    readonly property var geometry: Styles.geometry.notification

    width: list.width
    height: list.height + 2 * shadowOffset

    ListView {
        id: list
        objectName: "notification-popups"

        property real notificationHeight: popups.geometry.height

        // The list spans the whole root and each popup keeps the shadow's margin on both
        // sides; moved right by that margin instead, the upside-down list would push the
        // popup's right edge out of the overlay widget, which takes the root's size.
        width: popups.geometry.width + 2 * popups.shadowOffset
        height: notificationHeight
        rotation: 180
        interactive: false
        reuseItems: false
        model: PendingNotificationModel { manager: notificationManager }

        function fitHeight() {
            var largest = popups.geometry.height
            for (var i = 0; i < contentItem.children.length; ++i) {
                var child = contentItem.children[i]
                if (child.expandedHeight !== undefined && child.expandedHeight > largest)
                    largest = child.expandedHeight
            }
            notificationHeight = largest
        }

        // The popup with its shadow beside it (a shadow inside its own source would draw
        // itself); the two fade and move together.
        delegate: Item {
            id: slot
            x: popups.shadowOffset
            width: popups.geometry.width
            height: popup.height
            rotation: 180

            readonly property alias expandedHeight: popup.expandedHeight
            readonly property bool isCurrent: ListView.isCurrentItem
            onIsCurrentChanged: if (isCurrent) list.fitHeight()
            onExpandedHeightChanged: if (isCurrent) list.fitHeight()
            Connections {
                target: list.contentItem
                function onChildrenChanged() { if (slot.isCurrent) list.fitHeight() }
            }

            Shadow {
                objectName: "notification-shadow"
                anchors.fill: popup
                source: popup
                blur: 1.0
                opacity: 0.5
                color: Colors.zv_black
                offsetX: 0
                offsetY: 10
            }

            ZvNotification {
                id: popup
                objectName: "notification-popup"
                width: parent.width
                implicitHeight: popups.geometry.height
                title: model.title
                details: model.details
                dateTime: model.dateTime
                accepted: model.accepted
                type: model.type
                showAcceptButton: true
                onAcceptRequested: model.accepted = true
            }
        }

        add: Transition {
            objectName: "notification-add"
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 500 }
            NumberAnimation {
                property: "y"; from: -popups.geometry.height; duration: 500
                easing.type: Easing.InOutCubic
            }
        }
        remove: Transition {
            objectName: "notification-remove"
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 500 }
            NumberAnimation {
                property: "y"; to: -popups.geometry.height; duration: 500
                easing.type: Easing.InOutCubic
            }
        }
        displaced: Transition {
            NumberAnimation { property: "y"; duration: 500; easing.type: Easing.InOutCubic }
        }
        addDisplaced: Transition {
            NumberAnimation { property: "y"; duration: 500; easing.type: Easing.InOutCubic }
        }
        removeDisplaced: Transition {
            NumberAnimation { property: "y"; duration: 500; easing.type: Easing.InOutCubic }
        }
        populate: Transition {
            NumberAnimation { property: "y"; duration: 500; easing.type: Easing.InOutCubic }
        }
    }
}
