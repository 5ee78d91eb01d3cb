import QtQuick
import QtQuick.Layouts
import Vey.Utils
import Vey.Models

// One server of the connect dialog's list: its name, and how the connection to it stands.
FocusScope {
    id: row

    enum RowStatus { Available, Connecting, ConnectionFailed, Connected, ConnectionLost, Unresponsive }

    property var rowData: null
    property var selected: false
    // Stands in for the item's own flag, so that a disabled row still takes the pointer.
    property var enabled: true
    property var serverActive: false
    property var connectionStatus: undefined
    property var disconnectReason: undefined
    readonly property alias pressed: mouseArea.pressed
    readonly property alias hovered: mouseArea.containsMouse

    signal clicked()

    // Undefined when the active server's state names none of the statuses.
    readonly property var rowStatus: {
        if (!serverActive)
            return ServerRowDelegate.RowStatus.Available
        if (connectionStatus === ConnectionStatus.Connected)
            return rowData && rowData.discoveryStatus === DiscoveryStatus.Unresponsive
                    ? ServerRowDelegate.RowStatus.Unresponsive : ServerRowDelegate.RowStatus.Connected
        if (connectionStatus === ConnectionStatus.Connecting)
            return ServerRowDelegate.RowStatus.Connecting
        if (disconnectReason === DisconnectReason.ConnectionLost)
            return ServerRowDelegate.RowStatus.ConnectionLost
        if (disconnectReason === DisconnectReason.ConnectionFailed)
            return ServerRowDelegate.RowStatus.ConnectionFailed
        return undefined
    }
    // The status words stand as they are in every language.
    readonly property string statusText: {
        switch (rowStatus) {
        case ServerRowDelegate.RowStatus.Connecting: return "Connecting..."
        case ServerRowDelegate.RowStatus.Connected: return "Connected"
        case ServerRowDelegate.RowStatus.Unresponsive: return "Unresponsive"
        case ServerRowDelegate.RowStatus.ConnectionLost: return "Connection lost"
        case ServerRowDelegate.RowStatus.ConnectionFailed: return "Connection failed"
        }
        return "Available"
    }
    readonly property var statusIconStatus: {
        switch (rowStatus) {
        case ServerRowDelegate.RowStatus.Connected: return StatusIcon.Status.Success
        case ServerRowDelegate.RowStatus.Unresponsive: return StatusIcon.Status.Warning
        case ServerRowDelegate.RowStatus.ConnectionLost:
        case ServerRowDelegate.RowStatus.ConnectionFailed: return StatusIcon.Status.Error
        }
        return undefined
    }
    readonly property string statusToolTip: {
        switch (rowStatus) {
        case ServerRowDelegate.RowStatus.Unresponsive: return qsTr("Unresponsive – No response from Server")
        case ServerRowDelegate.RowStatus.ConnectionLost: return qsTr("Connection lost")
        case ServerRowDelegate.RowStatus.ConnectionFailed: return qsTr("Connection failed")
        }
        return ""
    }

    readonly property string visualState: !enabled ? "disabled"
                                        : selected && hovered ? "selected-hover"
                                        : selected ? "selected"
                                        : pressed ? "pressed"
                                        : hovered ? "hovered" : ""
    readonly property color backgroundColor: {
        switch (visualState) {
        case "selected-hover": case "hovered": return Colors.zv_white_8
        case "selected": return Colors.zv_white_4
        case "pressed": return Colors.zv_black_80
        }
        return "transparent"
    }
    readonly property color textColor: {
        switch (visualState) {
        case "selected-hover": return Colors.zv_blue_lighter
        case "selected": return Colors.zv_blue
        case "pressed": return Colors.zv_blue_darker
        case "hovered": return Colors.zv_white
        }
        return Colors.zv_white_70
    }

    // One entry of the server list for the test agent and screen readers: the server's name,
    // and how the connection to it stands.
    Accessible.role: Accessible.ListItem
    Accessible.name: row.rowData && row.rowData.name !== undefined ? String(row.rowData.name) : ""
    Accessible.description: row.statusText
    Accessible.selectable: true
    Accessible.selected: row.selected === true

    implicitHeight: 36
    opacity: enabled ? 1 : 0.3
    activeFocusOnTab: true

    Rectangle {
        id: background
        objectName: "rowBackground"
        anchors.fill: parent
        radius: 8
        color: row.backgroundColor
        border.width: 1
        border.color: row.activeFocus ? Colors.zv_blue : "transparent"
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: 15
            ZvIcon {
                objectName: "serverIcon"
                Layout.leftMargin: 7
                source: "qrc:/icons/vree.svg"
                baseWidth: 12
                baseHeight: 12
                color: row.textColor
            }
            ZvLabel {
                objectName: "serverName"
                Layout.fillWidth: true
                // The name comes from the network.
                textFormat: Text.PlainText
                text: row.rowData && row.rowData.name !== undefined ? row.rowData.name : ""
                elide: Text.ElideRight
                color: row.textColor
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: 15
            StatusIcon {
                objectName: "statusIcon"
                baseWidth: 12
                baseHeight: 12
                status: row.statusIconStatus
                visible: row.statusIconStatus !== undefined
                ZvToolTip {
                    objectName: "statusToolTip"
                    text: row.statusToolTip
                }
            }
            ZvLabel {
                objectName: "statusText"
                Layout.fillWidth: true
                text: row.statusText
                elide: Text.ElideRight
                color: row.textColor
            }
        }
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onPressed: row.forceActiveFocus(Qt.MouseFocusReason)
        onClicked: row.clicked()
    }
}
