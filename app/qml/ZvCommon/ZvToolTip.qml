import QtQuick
import QtQuick.Window

// A tool tip in a window of its own, so that it may reach beyond the application's window.
// It shows for its parent item after a delay, next to the pointer. The window is made when
// the pointer first enters the parent and kept: a page holds many tips, most never shown.
Item {
    id: tip

    property string text
    property int delay: Styles.animations.toolTip.delayMs
    property int offsetX: 10
    property int offsetY: 10
    // Null until the tip was first wanted.
    readonly property Window window: made.window
    readonly property bool shown: !!made.window && made.window.visible && made.window.opacity > 0

    function showNow() {
        if (!made.window)
            return
        const owner = tip.parent
        if (owner) {
            const at = owner.mapToGlobal(hover.point.position.x, hover.point.position.y)
            made.window.x = at.x + offsetX
            made.window.y = at.y + offsetY
        }
        made.window.opacity = 1
    }

    QtObject {
        id: made
        property Window window: null
    }

    HoverHandler {
        id: hover
        parent: tip.parent
        objectName: "toolTipHover"
        enabled: tip.text !== ""
        onHoveredChanged: {
            if (hovered && !made.window)
                made.window = windowComponent.createObject(tip)
        }
    }

    Component {
        id: windowComponent
        Window {
            id: tipWindow
            objectName: "toolTipWindow"
            flags: Qt.ToolTip
            visible: hover.enabled && hover.hovered
            opacity: 0
            width: label.implicitWidth + 14
            height: label.implicitHeight + 7
            color: "#F9F9F9"

            function follow() {
                if (visible) {
                    if (Qt.application.state === Qt.ApplicationActive) {
                        if (tip.delay === 0)
                            tip.showNow()
                        else
                            delayTimer.restart()
                    }
                } else {
                    delayTimer.stop()
                    opacity = 0
                }
            }
            onVisibleChanged: follow()
            // Made while the pointer is already over the parent: shown as a change would.
            Component.onCompleted: if (visible) Qt.callLater(follow)

            ZvLabel {
                id: label
                anchors.centerIn: parent
                text: tip.text
                style: Styles.zv_body_1
                color: Colors.zv_black
            }
        }
    }

    Timer {
        id: delayTimer
        objectName: "toolTipDelay"
        interval: tip.delay
        repeat: false
        onTriggered: tip.showNow()
    }

    Connections {
        target: Qt.application
        function onStateChanged() {
            if (!made.window)
                return
            if (Qt.application.state !== Qt.ApplicationActive) {
                delayTimer.stop()
                made.window.opacity = 0
            } else if (made.window.visible) {
                tip.showNow()
            }
        }
    }
}
