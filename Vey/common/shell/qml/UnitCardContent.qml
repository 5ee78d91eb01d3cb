import QtQuick
import ZvCommon

// The player cards of one server.
ZvListView {
    id: list
    objectName: "playerCardList"

    property bool isActive: false
    property var serverInfo: null
    property int hoveredCount: 0
    readonly property bool isPlayerHovered: hoveredCount > 0

    signal connectRequested()

    implicitHeight: contentHeight
    spacing: 0
    interactive: false
    model: serverInfo && serverInfo.players ? serverInfo.players : null

    delegate: PlayerCardDelegate {
        required property var model
        Accessible.role: Accessible.Cell
        Accessible.name: field("playerName")
        implicitWidth: list.width
        width: list.width
        serverInfo: list.serverInfo
        playerInfo: model
        cardActive: list.isActive
        onPlayerCardActivationRequested: {
            console.debug("Player card activated")
            if (!list.isActive)
                list.connectRequested()
        }
        onMouseEntered: list.hoveredCount++
        onMouseExited: list.hoveredCount = Math.max(0, list.hoveredCount - 1)
    }
}
