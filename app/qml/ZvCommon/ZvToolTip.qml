import QtQuick
import QtQuick.Window

// A tool tip in a window of its own, so that it may reach beyond the application's window.
// It shows for its parent item after a delay, next to the pointer.
Item {
    id: tip

    property alias text: label.text
    property int delay: Styles.animations.toolTip.delayMs
    property int offsetX: 10
    property int offsetY: 10
    readonly property alias window: tipWindow
    readonly property bool shown: tipWindow.visible && tipWindow.opacity > 0

    function showNow() {
        const owner = tip.parent
        if (owner) {
            const at = owner.mapToGlobal(hover.point.position.x, hover.point.position.y)
            tipWindow.x = at.x + offsetX
            tipWindow.y = at.y + offsetY
        }
        tipWindow.opacity = 1
    }

    HoverHandler {
        id: hover
        parent: tip.parent
        objectName: "toolTipHover"
        enabled: tip.text !== ""
    }

    Window {
        id: tipWindow
        objectName: "toolTipWindow"
        flags: Qt.ToolTip
        visible: hover.enabled && hover.hovered
        opacity: 0
        width: label.implicitWidth + 14
        height: label.implicitHeight + 7
        color: "#F9F9F9"

        onVisibleChanged: {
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

        ZvLabel {
            id: label
            anchors.centerIn: parent
            style: Styles.zv_body_1
            color: Colors.zv_black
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
            if (Qt.application.state !== Qt.ApplicationActive) {
                delayTimer.stop()
                tipWindow.opacity = 0
            } else if (tipWindow.visible) {
                tip.showNow()
            }
        }
    }
}
