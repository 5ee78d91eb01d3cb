import QtQuick
import Vey
import "scripts/notifications.js" as NotificationScripts

// One notification: the type's icon, the title with its date, the details (one elided line
// or the whole text) and the close button that asks to accept it. Titles and details are
// styled text, so that the program's own <b> titles show bold: text from outside the program
// must come escaped (Notification.plainText).
Rectangle {
    id: notification

    property int type: Notification.InfoMessage
    property string title: ""
    property string details: ""
    property var dateTime
    property bool accepted: false
    property bool showAcceptButton: true

    signal acceptRequested()

    readonly property real collapsedHeight: implicitHeight
    readonly property real expandedHeight: collapsedHeight + fullDetails.height - detailsLine.height
    readonly property bool expandable: detailsLine.truncated || details.indexOf("\n") >= 0
                                       || details.indexOf("<br>") >= 0

    readonly property var geometry: Styles.geometry.notification

    color: NotificationScripts.getMessageBackgroundColor(type)
    radius: geometry.radius
    border.width: geometry.border
    border.color: Styles.colors.notification.border
    height: state === "expanded" ? expandedHeight : collapsedHeight
    state: expandToggle.checked ? "collapsed" : "expanded"
    states: [ State { name: "collapsed" }, State { name: "expanded" } ]

    // The texts and the close button hide while the height moves.
    Behavior on height {
        SequentialAnimation {
            PropertyAction { target: textColumn; property: "opacity"; value: 0 }
            PropertyAction { target: closeButton; property: "opacity"; value: 0 }
            NumberAnimation { duration: 60; easing.type: Easing.InOutSine }
            PropertyAction { target: textColumn; property: "opacity"; value: 1 }
            PropertyAction {
                target: closeButton; property: "opacity"
                value: notification.showAcceptButton ? 1 : 0
            }
        }
    }

    Row {
        anchors.fill: parent
        anchors.margins: notification.geometry.margin
        spacing: notification.geometry.spacing

        ZvIcon {
            id: typeIcon
            objectName: "notification-icon"
            width: notification.geometry.iconSize
            height: width
            baseWidth: 40
            baseHeight: 40
            source: NotificationScripts.getMessageIcon(notification.type)
            color: NotificationScripts.getMessageIconColor(notification.type)
        }

        Column {
            id: textColumn
            objectName: "notification-text"
            width: parent.width - typeIcon.width - parent.spacing
                   - (closeButton.visible ? closeButton.width + parent.spacing : 0)
            height: parent.height
            clip: true
            spacing: Styles.geometry.list.rowSpacing

            Item {
                width: parent.width
                height: titleText.height
                Text {
                    id: titleText
                    objectName: "notification-title"
                    width: parent.width - dateText.width - notification.geometry.spacing
                    text: notification.title
                    textFormat: Text.StyledText
                    elide: Text.ElideRight
                    font: Styles.zv_h4.font
                    color: Colors.zv_white
                }
                Text {
                    id: dateText
                    objectName: "notification-date"
                    anchors.right: parent.right
                    anchors.top: parent.top
                    font: Styles.fonts.smallFont
                    color: Colors.zv_white_70
                    text: notification.dateTime instanceof Date && !isNaN(notification.dateTime)
                          ? notification.dateTime.toLocaleDateString(Qt.locale(), Locale.ShortFormat)
                          : ""
                }
            }
            Text {
                id: detailsLine
                objectName: "notification-details"
                width: parent.width
                visible: notification.state === "collapsed"
                text: notification.details
                textFormat: Text.StyledText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Styles.zv_body_1.font
                color: Colors.zv_white_70
            }
            Text {
                id: fullDetails
                objectName: "notification-full-details"
                width: parent.width
                visible: notification.state === "expanded"
                text: notification.details
                textFormat: Text.StyledText
                wrapMode: Text.WordWrap
                font: Styles.zv_body_1.font
                color: Colors.zv_white_70
            }
        }

        ZvFlatButton {
            id: closeButton
            objectName: "notification-close"
            visible: notification.showAcceptButton
            width: notification.geometry.closeButtonSize
            height: width
            buttonWidth: width
            buttonHeight: height
            currentIcon: "qrc:/icons/close.svg"
            iconBaseWidth: 16
            iconBaseHeight: 16
            onClicked: {
                if (notification.accepted)
                    return
                console.debug("Accepting notification \"" + notification.title + "\"")
                notification.acceptRequested()
            }
        }
    }

    ZvFlatButton {
        id: expandToggle
        objectName: "notification-expand"
        anchors.horizontalCenter: parent.horizontalCenter
        // Centred on the top edge, lifted 5 pixels.
        y: -height / 2 - 5
        visible: notification.expandable
        checkable: true
        checked: true
        currentIcon: "qrc:/icons/move_up.svg"
        iconBaseWidth: 16
        iconBaseHeight: 8
        iconRotation: checked ? 0 : 180
    }
}
