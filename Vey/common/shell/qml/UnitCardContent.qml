import QtQuick
import ZvCommon

// The player cards of one server. A server of a few players shows them all; one of many shows
// what fits its room and scrolls the rest, so that only the cards in view, and a view's worth
// on either side, are made (a list as tall as all its cards made and laid out every card
// again on each player added: minutes with thousands of them).
ZvListView {
    id: list
    objectName: "playerCardList"

    property bool isActive: false
    property var serverInfo: null
    // The most the list may take; never less than one card.
    property real maximumHeight: 4 * cardHeight
    readonly property real cardHeight: Styles.geometry.sideDrawer.playerCardHeight + 8
    property int hoveredCount: 0
    readonly property bool isPlayerHovered: hoveredCount > 0

    signal connectRequested()

    implicitHeight: Math.min(contentHeight, Math.max(maximumHeight, cardHeight))
    spacing: 0
    // Cards ahead for a smooth scroll, but not the thousands a long list would make.
    cacheBuffer: Math.max(0, Math.round(height))
    model: serverInfo && serverInfo.players ? serverInfo.players : null

    delegate: PlayerCardDelegate {
        id: cardDelegate
        required property var model
        // Counted in the list's hovered count.
        property bool counted: false

        function leave() {
            if (!counted)
                return
            counted = false
            list.hoveredCount = Math.max(0, list.hoveredCount - 1)
        }

        Accessible.role: Accessible.Cell
        Accessible.name: field("playerName")
        // Beside the scroll bar, not under it.
        implicitWidth: list.width - (list.contentHeight > list.height
                                     ? Styles.geometry.scrollBars.verticalWidth : 0)
        width: implicitWidth
        serverInfo: list.serverInfo
        playerInfo: model
        cardActive: list.isActive
        onPlayerCardActivationRequested: {
            console.debug("Player card activated")
            if (!list.isActive)
                list.connectRequested()
        }
        onMouseEntered: {
            if (counted)
                return
            counted = true
            list.hoveredCount++
        }
        onMouseExited: leave()
        // A card scrolled out of the list goes without its mouse area saying the pointer left.
        Component.onDestruction: leave()
    }
}
