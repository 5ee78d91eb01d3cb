import QtQuick
import QtQuick.Controls

// A row of tabs with a blue line under the current one.
TabBar {
    id: bar

    spacing: 0
    background: null

    contentItem: ListView {
        model: bar.contentModel
        currentIndex: bar.currentIndex
        spacing: bar.spacing
        orientation: ListView.Horizontal
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.AutoFlickIfNeeded
        snapMode: ListView.SnapToItem
        highlightMoveDuration: 0
        highlightResizeDuration: 0
        highlightRangeMode: ListView.ApplyRange
        highlightFollowsCurrentItem: true
        highlight: Item {
            z: 2
            Rectangle {
                objectName: "tabHighlight"
                height: 2
                width: parent.width - 18
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                color: Colors.zv_blue
            }
        }
    }
}
