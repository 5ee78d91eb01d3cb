import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import ZvCommon
import ZvEffects
import "scripts/PlayerCardScripts.js" as PlayerCardScripts

// One player of a server: its live picture, number and name, what it plays, how, the time
// left and what comes at the end.
Item {
    id: card

    property bool cardActive: false
    property int playerIndex: -1
    property string serverIp: ""
    property string playerName: ""
    property string playbackStatus: ""
    property string playbackPosition: ""
    property string mediaTitle: ""
    property string mediaType: ""
    property string endAction: ""

    signal playerCardActivationRequested()
    signal mouseEntered()
    signal mouseExited()

    readonly property var stateText: playbackStatus === "play" ? qsTr("Playing")
                                   : playbackStatus === "pause" ? qsTr("Paused")
                                   : playbackStatus === "stop" ? qsTr("Stopped") : undefined
    readonly property string playerNameText: playerName !== "" ? playerName : qsTr("Player %1").arg(playerIndex)
    readonly property bool hasMedia: mediaTitle !== ""
    readonly property string toolTipText: hasMedia
        ? playerIndex + " " + playerNameText + " - " + stateText + ": " + mediaTitle
        : playerIndex + " " + playerNameText + " - " + qsTr("No media")
    readonly property var statusIconSource: PlayerCardScripts.playbackStatusIcon(playbackStatus)
    readonly property string endActionIconSource: PlayerCardScripts.endActionIcon(endAction)
    readonly property string thumbnailUrl: PlayerCardScripts.thumbnailUrl(serverIp, playerIndex)

    readonly property bool hovered: mouseArea.containsMouse
    readonly property bool pressed: mouseArea.pressed
    // Fixed colours: translucent ones would let the shadow show through.
    property color backgroundColor: "#121D24"
    property color textColor: Colors.zv_white_70
    property color statusCircleColor: Colors.zv_white_16
    property color statusIconColor: Colors.zv_white_70
    property color endActionIconColor: Colors.zv_white_30

    implicitHeight: Styles.geometry.sideDrawer.playerCardHeight
    activeFocusOnTab: true
    focus: true

    onMediaTitleChanged: thumbnail.refresh()

    states: [
        State {
            name: "pressed"
            when: card.pressed
            PropertyChanges {
                target: card
                backgroundColor: "#020405"
                textColor: Colors.zv_blue_darker
                statusCircleColor: Colors.zv_blue_darker
                endActionIconColor: Colors.zv_blue_darker
                statusIconColor: Colors.zv_black_80
            }
        },
        State {
            name: "active-hover"
            when: card.cardActive && card.hovered
            PropertyChanges { target: card; backgroundColor: Colors.zv_blue_hover }
        },
        State {
            name: "active"
            when: card.cardActive
            PropertyChanges { target: card; backgroundColor: Colors.zv_blue }
        },
        State {
            name: "normal-hover"
            when: card.hovered
            PropertyChanges { target: card; backgroundColor: "#1B262D" }
        }
    ]

    Rectangle {
        id: shadowSource
        anchors.fill: parent
        radius: Styles.geometry.sideDrawer.playerCardRadius
        color: Colors.zv_black
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: Shadow {
            color: Styles.colors.frame.dropShadow
            blur: 0.1
            offsetX: 1
            offsetY: 2
        }
    }

    // The right half, square on its left edge where the picture meets it.
    Item {
        objectName: "cardBackground"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: parent.width / 2
        Rectangle {
            anchors.fill: parent
            radius: Styles.geometry.sideDrawer.playerCardRadius
            color: card.backgroundColor
        }
        Rectangle {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: Styles.geometry.sideDrawer.playerCardRadius
            color: card.backgroundColor
        }
    }

    // Two equal halves: the picture on the left, the texts on the right.
    Item {
        id: thumbnailBox
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: parent.width / 2
        // The mask draws nothing without a graphics API, and macOS shows the picture as it is.
        readonly property bool masked: Qt.platform.os !== "osx" && GraphicsInfo.api !== GraphicsInfo.Software

        PlayerThumbnail {
            id: thumbnail
            objectName: "playerThumbnail"
            anchors.fill: parent
            visible: !thumbnailBox.masked
            thumbnailUrl: card.thumbnailUrl
            mediaType: card.mediaType
        }
        Shape {
            id: roundedLeft
            anchors.fill: parent
            visible: false
            readonly property real r: 6
            ShapePath {
                fillColor: "black"
                strokeWidth: -1
                startX: 0; startY: roundedLeft.r
                PathArc { x: roundedLeft.r; y: 0; radiusX: roundedLeft.r; radiusY: roundedLeft.r }
                PathLine { x: roundedLeft.width; y: 0 }
                PathLine { x: roundedLeft.width; y: roundedLeft.height }
                PathLine { x: roundedLeft.r; y: roundedLeft.height }
                PathArc { x: 0; y: roundedLeft.height - roundedLeft.r; radiusX: roundedLeft.r; radiusY: roundedLeft.r }
                PathLine { x: 0; y: roundedLeft.r }
            }
        }
        Mask {
            anchors.fill: parent
            visible: thumbnailBox.masked
            source: thumbnail
            maskSource: roundedLeft
        }
    }

    ColumnLayout {
        anchors.left: thumbnailBox.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: Styles.geometry.sideDrawer.playerCardMargins
        anchors.rightMargin: 5
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 24
            spacing: Styles.geometry.sideDrawer.playerCardSpacing
            ZvLabel {
                objectName: "playerNumber"
                style: Styles.zv_body_1_bold
                text: card.playerIndex
                color: card.textColor
            }
            ZvLabel {
                objectName: "playerName"
                Layout.fillWidth: true
                style: Styles.zv_body_1_italic
                textFormat: Text.PlainText
                text: card.playerNameText
                elide: Text.ElideRight
                color: card.textColor
            }
            Item {
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                visible: card.hasMedia
                Rectangle {
                    objectName: "playbackStatusCircle"
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    radius: 180
                    color: card.statusCircleColor
                    visible: card.statusIconSource !== undefined
                    ZvIcon {
                        objectName: "playbackStatusIcon"
                        anchors.centerIn: parent
                        baseWidth: Styles.geometry.sideDrawer.playerCardPlaybackStatusIconSize
                        baseHeight: Styles.geometry.sideDrawer.playerCardPlaybackStatusIconSize
                        source: card.statusIconSource !== undefined ? card.statusIconSource : ""
                        color: card.statusIconColor
                    }
                }
            }
        }
        ZvLabel {
            objectName: "mediaTitle"
            Layout.fillWidth: true
            Layout.preferredHeight: 24
            style: Styles.zv_body_2
            // The title comes from the server.
            textFormat: Text.PlainText
            text: card.hasMedia ? card.mediaTitle : qsTr("No media")
            elide: Text.ElideMiddle
            verticalAlignment: Text.AlignVCenter
            color: card.textColor
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 24
            spacing: Styles.geometry.sideDrawer.playerCardSpacing
            ZvLabel {
                objectName: "playbackPosition"
                style: Styles.zv_body_2
                textFormat: Text.PlainText
                text: card.playbackPosition
                color: card.textColor
            }
            ZvIcon {
                objectName: "endActionIcon"
                visible: card.hasMedia && card.endActionIconSource !== ""
                source: card.endActionIconSource
                color: card.endActionIconColor
            }
            Item { Layout.fillWidth: true }
        }
    }

    Rectangle {
        objectName: "focusFrame"
        anchors.fill: parent
        anchors.rightMargin: 1
        anchors.topMargin: -1
        anchors.bottomMargin: -1
        radius: Styles.geometry.sideDrawer.playerCardRadius
        color: "transparent"
        border.width: 1
        border.color: card.activeFocus && !card.pressed ? Colors.zv_blue : "transparent"
    }

    ZvToolTip {
        objectName: "playerToolTip"
        text: card.toolTipText
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        acceptedButtons: Qt.LeftButton
        propagateComposedEvents: true
        preventStealing: true
        onEntered: card.mouseEntered()
        onExited: card.mouseExited()
        onClicked: {
            card.playerCardActivationRequested()
            if (card.parent)
                card.parent.forceActiveFocus()
        }
    }

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            event.accepted = true
            card.playerCardActivationRequested()
        }
    }
}
