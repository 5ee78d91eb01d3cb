import QtQuick
import QtQuick.Controls
import Vey.Utils

// One entry of a ZvMenu: an optional icon and the text, lit while highlighted.
MenuItem {
    id: entry

    readonly property real multiplier: typeof fontSizes !== "undefined" && fontSizes ? fontSizes.fontMultiplier : 1
    readonly property bool hasIcon: String(icon.source) !== ""
    readonly property color contentColor: enabled && highlighted ? colorHelper.color(Tessarine.White)
                                                                 : colorHelper.color(Tessarine.Zv_white_70)

    implicitWidth: label.implicitWidth + (hasIcon ? entryIcon.width + 8 : 0)
    implicitHeight: Math.max(label.implicitHeight, hasIcon ? entryIcon.height : 0) + 4 * multiplier
    opacity: enabled ? 1 : 0.3
    Accessible.role: Accessible.MenuItem
    Accessible.name: text

    contentItem: Item {
        ZvIcon {
            id: entryIcon
            objectName: "menuItemIcon"
            visible: entry.hasIcon
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            source: entry.icon.source
            color: entry.contentColor
        }
        ZvLabel {
            id: label
            objectName: "menuItemText"
            anchors.left: entry.hasIcon ? entryIcon.right : parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: entry.text
            style: Styles.zv_body_1
            color: entry.contentColor
        }
    }
    leftPadding: 8
    rightPadding: 8
    topPadding: 8
    bottomPadding: 8

    background: Rectangle {
        objectName: "menuItemBackground"
        radius: 4
        color: entry.enabled && entry.highlighted ? colorHelper.color(Tessarine.Zv_white_8) : "transparent"
    }
}
