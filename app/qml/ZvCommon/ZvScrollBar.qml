import QtQuick
import Vey.Utils
import QtQuick.Controls

// A scroll bar with an arrow button at each end of its track and a dotted handle. One mouse
// area over the whole bar decides which part is hovered and pressed, so the parts' colours
// agree; presses on the handle go on to the bar itself, which drags it.
ScrollBar {
    id: bar

    property bool trackHovered: false
    property bool trackPressed: false
    readonly property alias firstArrow: firstArrow
    readonly property alias secondArrow: secondArrow
    readonly property bool anyPressed: trackPressed || handle.pressed || firstArrow.pressed
                                       || secondArrow.pressed
    readonly property bool anyHovered: trackHovered || handle.hovered || firstArrow.hovered
                                       || secondArrow.hovered

    orientation: Qt.Vertical
    stepSize: 0.02
    implicitWidth: Styles.geometry.scrollBars.verticalWidth
    implicitHeight: Styles.geometry.scrollBars.horizontalHeight
    topPadding: vertical ? width : 0
    bottomPadding: vertical ? width : 0
    leftPadding: vertical ? 0 : height
    rightPadding: vertical ? 0 : height

    background: Item {
        Rectangle {
            id: track
            objectName: "track"
            x: bar.leftPadding
            y: bar.topPadding
            width: bar.availableWidth
            height: bar.availableHeight
            color: bar.anyPressed ? colorHelper.color(Tessarine.Zv_black_80)
                                  : bar.anyHovered ? colorHelper.color(Tessarine.Zv_black_30)
                                                   : colorHelper.color(Tessarine.Zv_black_15)
        }
        ZvScrollBarArrow {
            id: firstArrow
            objectName: "firstArrow"
            orientation: bar.orientation
            isFirst: true
            width: bar.vertical ? bar.width : bar.height
            height: width
            x: bar.vertical ? 0 : track.x - width
            y: bar.vertical ? track.y - height : 0
        }
        ZvScrollBarArrow {
            id: secondArrow
            objectName: "secondArrow"
            orientation: bar.orientation
            isFirst: false
            width: bar.vertical ? bar.width : bar.height
            height: width
            x: bar.vertical ? 0 : track.x + track.width
            y: bar.vertical ? track.y + track.height : 0
        }
    }

    contentItem: ZvScrollBarHandle {
        id: handle
        objectName: "handle"
        orientation: bar.orientation
        handleHeight: bar.vertical ? bar.height : 50
        handleWidth: bar.vertical ? bar.width : 50
    }

    onPressedChanged: {
        if (!pressed && handle.pressed) {
            handle.pressed = false
            trackPressed = false
        }
    }

    function partAt(point) {
        const local = handle.mapFromItem(bar, point.x, point.y)
        if (handle.contains(local))
            return handle
        if (vertical ? point.y < topPadding : point.x < leftPadding)
            return firstArrow
        if (vertical ? point.y >= height - bottomPadding : point.x >= width - rightPadding)
            return secondArrow
        return null
    }

    MouseArea {
        id: pointer
        objectName: "pointerArea"
        anchors.fill: parent
        z: 10
        hoverEnabled: true

        onPositionChanged: (mouse) => {
            bar.trackHovered = true
            const part = bar.partAt(Qt.point(mouse.x, mouse.y))
            handle.hovered = part === handle
            firstArrow.hovered = part === firstArrow
            secondArrow.hovered = part === secondArrow
        }
        onExited: {
            bar.trackHovered = false
            handle.hovered = false
            firstArrow.hovered = false
            secondArrow.hovered = false
        }
        onPressed: (mouse) => {
            bar.trackPressed = true
            const part = bar.partAt(Qt.point(mouse.x, mouse.y))
            if (part === firstArrow) {
                firstArrow.pressed = true
                bar.decrease()
                repeat.restart()
            } else if (part === handle) {
                handle.pressed = true
                mouse.accepted = false
            } else if (part === secondArrow) {
                secondArrow.pressed = true
                bar.increase()
                repeat.restart()
            }
        }
        onReleased: bar.releaseAll()
        onCanceled: bar.releaseAll()
    }

    function releaseAll() {
        repeat.stop()
        trackPressed = false
        handle.pressed = false
        firstArrow.pressed = false
        secondArrow.pressed = false
    }

    // Holding an arrow keeps scrolling.
    Timer {
        id: repeat
        objectName: "arrowRepeat"
        interval: 200
        repeat: true
        running: false
        onTriggered: {
            if (firstArrow.pressed)
                bar.decrease()
            else if (secondArrow.pressed)
                bar.increase()
            else
                stop()
        }
    }
}
