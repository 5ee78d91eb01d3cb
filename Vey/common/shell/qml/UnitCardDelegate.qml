import QtQuick
import QtQuick.Layouts
import ZvCommon
import Vey.Utils
import Vey.Models

// One server of the "Units" drawer with its players, transfers, address and firmware; a click
// or Enter connects to it.
Item {
    id: card

    property var serverInfo: null
    property var connection: null
    property bool isCollapsed: false
    readonly property bool isHovered: mouseArea.containsMouse || content.isPlayerHovered
    readonly property bool isActive: {
        if (!connection || !serverInfo || !serverInfo.addresses)
            return false
        var host = connection.hostAddress
        var listed = serverInfo.hostname === host
                || Array.prototype.indexOf.call(serverInfo.addresses, host) >= 0
        return listed && connection.connectionStatus === ConnectionStatus.Connected
    }
    readonly property string unitLabel: serverInfo ? serverInfo.name : "?"

    readonly property int collapseDurationMs: 200
    // The header stands inside the frame's margin: folded, the card keeps that margin above and
    // below it rather than cutting off its bottom.
    readonly property real minimumHeight: header.height + 2 * Styles.geometry.frame.margin
    readonly property real expandedHeight: Styles.geometry.frame.margin + header.height + column.height
    // The room of the drawer's list of units (of the window, for a card on its own): a card of
    // many players fits it whole and scrolls its players.
    readonly property real roomHeight: card.ListView.view ? card.ListView.view.height
                                                          : card.Window.height

    function connectToServer() {
        if (!connection || !serverInfo || !serverInfo.addresses)
            return
        var hosts = []
        for (var i = 0; i < serverInfo.addresses.length; ++i)
            hosts.push(String(serverInfo.addresses[i]))
        connection.connectServer(hosts)
    }

    activeFocusOnTab: true
    implicitHeight: expandedHeight

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            event.accepted = true
            card.connectToServer()
        }
    }

    states: [
        State {
            name: "expanded"
            when: !card.isCollapsed
            PropertyChanges { target: card; implicitHeight: card.expandedHeight }
            PropertyChanges { target: column; opacity: 1 }
        },
        State {
            name: "collapsed"
            when: card.isCollapsed
            PropertyChanges { target: card; implicitHeight: card.minimumHeight }
            PropertyChanges { target: column; opacity: 0 }
        }
    ]
    transitions: [
        Transition {
            from: "collapsed"; to: "expanded"
            ParallelAnimation {
                NumberAnimation { target: card; property: "implicitHeight"; duration: card.collapseDurationMs; easing.type: Easing.InOutQuad }
                SequentialAnimation {
                    PauseAnimation { duration: card.collapseDurationMs / 2 }
                    NumberAnimation { target: column; property: "opacity"; from: 0; to: 1; duration: card.collapseDurationMs / 2 }
                }
            }
        },
        Transition {
            from: "expanded"; to: "collapsed"
            ParallelAnimation {
                NumberAnimation { target: column; property: "opacity"; from: 1; to: 0; duration: card.collapseDurationMs / 2 }
                NumberAnimation { target: card; property: "implicitHeight"; duration: card.collapseDurationMs; easing.type: Easing.InOutQuad }
            }
        }
    ]

    ZvFrame {
        objectName: "unitCardFrame"
        anchors.fill: parent
        clip: true
        color: card.isHovered && card.isActive ? Colors.zv_blue_37
             : card.isHovered ? Colors.zv_white_8
             : card.isActive ? Colors.zv_blue_30 : Colors.zv_white_4
        border.color: Colors.zv_blue
        border.width: card.activeFocus ? 1 : 0

        MouseArea {
            id: mouseArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            acceptedButtons: Qt.LeftButton
            onClicked: {
                if (!card.isActive && !content.isPlayerHovered)
                    card.connectToServer()
            }
        }

        UnitCardHeader {
            id: header
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: Styles.geometry.frame.margin
            unitName: card.unitLabel
            hostname: card.serverInfo ? card.serverInfo.hostname : ""
            isActive: card.isActive
            isHovered: card.isHovered
            isUnresponsive: card.serverInfo !== null && card.serverInfo.discoveryStatus === DiscoveryStatus.Unresponsive
            onCollapsed: collapsed => { if (card.serverInfo) card.isCollapsed = collapsed }
        }

        ColumnLayout {
            id: column
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: Styles.geometry.frame.margin
            anchors.rightMargin: Styles.geometry.frame.margin
            spacing: 0

            Item { Layout.preferredHeight: 6 }
            UnitCardContent {
                id: content
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                visible: !card.isCollapsed
                isActive: card.isActive
                serverInfo: card.serverInfo
                // The card's parts around it: frame margin, header, the two spacers, transfer
                // row and footer.
                maximumHeight: card.roomHeight - Styles.geometry.frame.margin - header.height - 12
                               - transfer.implicitHeight - footer.implicitHeight
                onConnectRequested: card.connectToServer()
            }
            Item { Layout.preferredHeight: 6 }
            UnitCardTransferProgress {
                id: transfer
                objectName: "transferProgress"
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                clip: true
                hostname: card.serverInfo && card.serverInfo.hostname ? card.serverInfo.hostname : ""
            }
            UnitCardFooter {
                id: footer
                objectName: "unitCardFooter"
                Layout.fillWidth: true
                addresses: card.serverInfo && card.serverInfo.addresses ? card.serverInfo.addresses : [""]
                firmware: card.serverInfo && card.serverInfo.firmwareVersion ? card.serverInfo.firmwareVersion : ""
                isHovered: card.isHovered
                visible: !card.isCollapsed
            }
        }
    }
}
