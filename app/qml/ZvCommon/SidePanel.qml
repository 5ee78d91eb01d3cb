import QtQuick
import QtQuick.Controls
import Vey.Utils

// A foldable column of page entries (icon and name) at the side of a panel; the current entry
// is drawn in the lighter blue and marked by a bar that slides to a newly chosen entry. The
// model's roles: "name", "entryIcon" (a file of the icons) and "modified", which shows a dot at
// the icon.
ShrinkableItem {
    id: sidePanel

    property alias model: list.model
    property alias delegate: list.delegate
    property alias highlight: list.highlight
    property bool showMinimizeButton: true
    readonly property alias currentItem: list.currentItem
    readonly property alias currentIndex: list.currentIndex

    readonly property real entryWidth: Styles.geometry.shrinkableItem.buttonWidth
    readonly property real entryHeight: Styles.geometry.shrinkableItem.buttonHeight
    readonly property color currentColor: colorHelper.color(Tessarine.Zv_blue_lighter)

    function selectEntry(index) {
        if (index >= 0 && index < list.count)
            list.currentIndex = index
    }

    contentWidth: entryWidth
    toggleButton.visible: showMinimizeButton

    ListView {
        id: list
        objectName: sidePanel.objectName + "-list"
        width: sidePanel.minimized ? sidePanel.minimizedWidth : sidePanel.entryWidth
        height: parent ? parent.height : 0
        interactive: false
        currentIndex: 0
        highlightFollowsCurrentItem: false

        highlight: Rectangle {
            objectName: sidePanel.objectName + "-highlight"
            width: Styles.geometry.shrinkableItem.highlightWidth
            height: sidePanel.entryHeight
            color: sidePanel.currentColor
            y: list.currentItem ? list.currentItem.y : 0
            Behavior on y {
                NumberAnimation {
                    duration: 100
                    easing.type: Easing.InOutQuad
                }
            }
        }

        delegate: ZvFlatButton {
            id: entry
            required property int index
            required property string name
            required property string entryIcon
            required property bool modified
            readonly property bool isCurrent: ListView.isCurrentItem

            objectName: sidePanel.objectName + "-" + name.toLowerCase()
            width: sidePanel.minimized ? sidePanel.minimizedWidth : sidePanel.entryWidth
            buttonHeight: sidePanel.entryHeight
            radius: 0
            currentIcon: "qrc:/icons/" + entryIcon
            font: Styles.zv_body_1_semibold.font
            // The names stay away while the column folds or unfolds, and while folded.
            text: sidePanel.minimized || sidePanel.animating ? "" : name
            colorGroup: FlatButtonColorGroup {
                defaultText: entry.isCurrent ? sidePanel.currentColor : Colors.zv_white_70
                hoveredText: entry.isCurrent ? sidePanel.currentColor : Colors.zv_white
            }
            onClicked: list.currentIndex = index

            // Icon and name from the left padding on, in the button's colours and tint.
            contentItem: Item {
                Row {
                    id: content
                    x: entry.minimizedLeft
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Styles.geometry.frame.spacing
                    ZvIcon {
                        id: entryIconItem
                        anchors.verticalCenter: parent.verticalCenter
                        baseWidth: Styles.geometry.sidePanel.iconSize
                        baseHeight: Styles.geometry.sidePanel.iconSize
                        source: entry.currentIcon
                        color: entry.textColor
                        opacity: entry.enabled ? 1 : 0.3
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        visible: entry.text !== ""
                        text: entry.text
                        font: entry.font
                        color: entry.textColor
                        elide: Text.ElideRight
                        width: Math.min(implicitWidth, entry.width - content.x - entryIconItem.width - content.spacing)
                    }
                }
            }
            // Folded, the icon sits in the middle of the narrow column.
            readonly property real minimizedLeft: sidePanel.minimized
                ? (width - Styles.geometry.sidePanel.iconSize * Styles.m) / 2
                : Styles.geometry.shrinkableItem.leftPadding

            Rectangle {
                objectName: entry.objectName + "-modified"
                visible: entry.modified
                width: Styles.geometry.sidePanel.indicatorSize * Styles.m
                height: width
                radius: width / 2
                color: colorHelper.color(Tessarine.Zv_spot_color)
                // At the top right corner of the icon.
                x: entry.minimizedLeft + entryIconItem.width - width / 2
                y: (entry.height - entryIconItem.height) / 2 - height / 2
            }
        }
    }
}
