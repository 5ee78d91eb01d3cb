import QtQuick
import QtQuick.Controls

// A scrollable page with the module's scroll bars.
Flickable {
    id: page

    property alias verticalBar: verticalBar
    property alias horizontalBar: horizontalBar

    clip: true
    interactive: contentHeight > height
    flickDeceleration: 10000
    boundsBehavior: Flickable.StopAtBounds

    ZvSidewaysWheel {
        flickable: page
    }

    ScrollBar.vertical: ZvScrollBar {
        id: verticalBar
        objectName: "verticalScrollBar"
        parent: page
        orientation: Qt.Vertical
        x: page.width - width
        y: 0
        height: page.height
        width: Styles.geometry.scrollBars.verticalWidth
        policy: page.contentHeight > page.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }

    ScrollBar.horizontal: ZvScrollBar {
        id: horizontalBar
        objectName: "horizontalScrollBar"
        parent: page
        orientation: Qt.Horizontal
        x: 0
        y: page.height - height
        width: page.width
        height: Styles.geometry.scrollBars.horizontalHeight
        policy: page.contentWidth > page.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }
}
