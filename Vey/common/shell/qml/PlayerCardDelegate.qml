import QtQuick

// A player card with room around it for its shadow.
Item {
    id: delegate

    property var serverInfo: null
    property var playerInfo: null
    property alias cardActive: card.cardActive

    signal playerCardActivationRequested()
    signal mouseEntered()
    signal mouseExited()

    function field(name) {
        return playerInfo && playerInfo[name] !== undefined && playerInfo[name] !== null
                ? String(playerInfo[name]) : ""
    }

    implicitHeight: card.implicitHeight + 8

    PlayerCard {
        id: card
        objectName: "playerCard"
        anchors.centerIn: parent
        width: implicitWidth
        height: implicitHeight
        implicitWidth: delegate.implicitWidth - 8
        serverIp: delegate.serverInfo && delegate.serverInfo.addresses && delegate.serverInfo.addresses.length > 0
                  ? String(delegate.serverInfo.addresses[0]) : ""
        playerIndex: delegate.playerInfo && delegate.playerInfo.playerId !== undefined ? delegate.playerInfo.playerId : -1
        playerName: delegate.field("playerName")
        playbackStatus: delegate.field("playbackStatus")
        playbackPosition: delegate.field("playbackPosition")
        mediaTitle: delegate.field("mediaTitle")
        mediaType: delegate.field("mediaType")
        endAction: delegate.field("endAction")
        onPlayerCardActivationRequested: delegate.playerCardActivationRequested()
        onMouseEntered: delegate.mouseEntered()
        onMouseExited: delegate.mouseExited()
    }
}
