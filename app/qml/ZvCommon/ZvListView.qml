import QtQuick
import QtQuick.Controls

// A list with the module's scroll bars. It stops at its ends and after a wheel step, and
// makes delegates well ahead so that scrolling does not jump.
ListView {
    id: list

    property alias verticalBarParent: verticalBar.parent
    property alias verticalBarVisible: verticalBar.visible
    property alias verticalBarPolicy: verticalBar.policy
    property alias verticalBarAnchors: verticalBar.anchors
    property alias horizontalBarParent: horizontalBar.parent
    property alias horizontalBarVisible: horizontalBar.visible
    property alias horizontalBarPolicy: horizontalBar.policy
    property alias horizontalBarAnchors: horizontalBar.anchors

    // Room the vertical bar leaves above and below it (a header row, the horizontal bar).
    property real verticalBarTopInset: 0
    property real verticalBarBottomInset: 0

    clip: true
    Accessible.role: Accessible.List
    flickDeceleration: 10000
    boundsBehavior: Flickable.StopAtBounds
    cacheBuffer: 10000
    interactive: contentHeight > height

    ZvSidewaysWheel {
        flickable: list
    }

    ScrollBar.vertical: ZvScrollBar {
        id: verticalBar
        objectName: "verticalScrollBar"
        parent: list
        orientation: Qt.Vertical
        x: list.width - width
        y: list.verticalBarTopInset
        height: list.height - list.verticalBarTopInset - list.verticalBarBottomInset
        width: Styles.geometry.scrollBars.verticalWidth
        policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }

    ScrollBar.horizontal: ZvScrollBar {
        id: horizontalBar
        objectName: "horizontalScrollBar"
        parent: list
        orientation: Qt.Horizontal
        x: 0
        y: list.height - height
        width: list.width
        height: Styles.geometry.scrollBars.horizontalHeight
        policy: list.contentWidth > list.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff

        // The wheel over this bar moves it sideways.
        WheelHandler {
            objectName: "horizontalWheel"
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            onWheel: (event) => {
                if (event.angleDelta.y > 0)
                    horizontalBar.decrease()
                else
                    horizontalBar.increase()
                event.accepted = true
            }
        }
    }
}
