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
            contentHorizontalAlignment: Qt.AlignLeft
            basePadding: Styles.geometry.shrinkableItem.leftPadding
            currentIcon: "qrc:/icons/" + entryIcon
            iconBaseWidth: Styles.geometry.sidePanel.iconSize
            iconBaseHeight: Styles.geometry.sidePanel.iconSize
            // The names stay away while the column folds or unfolds, and while folded.
            text: sidePanel.minimized || sidePanel.animating ? "" : name
            opacity: sidePanel.animating ? 0 : 1
            colorGroup: FlatButtonColorGroup {
                defaultText: entry.isCurrent ? sidePanel.currentColor : Colors.zv_white_70
                hoveredText: entry.isCurrent ? sidePanel.currentColor : Colors.zv_white
            }
            onClicked: list.currentIndex = index

            Rectangle {
                objectName: entry.objectName + "-modified"
                visible: entry.modified
                width: Styles.geometry.sidePanel.indicatorSize * Styles.m
                height: width
                radius: width / 2
                color: colorHelper.color(Tessarine.Zv_spot_color)
                x: entry.iconX + Styles.geometry.sidePanel.iconSize * Styles.m - width / 2
                y: (entry.height - Styles.geometry.sidePanel.iconSize * Styles.m) / 2 - height / 2
            }
        }
    }
}
