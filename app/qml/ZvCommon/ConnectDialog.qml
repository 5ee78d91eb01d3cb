import QtQuick
import QtQuick.Layouts
import Vey.Utils
import Vey.Models

// Where every connection starts: a server found on the network, or an address typed by hand.
ZvDialog {
    id: dialog

    readonly property var connection: session ? session.connectionProvider : null
    readonly property var serverListModel: session ? session.serverListModel : null
    readonly property int serverCount: serverListModel ? serverListModel.serverCount : 0
    readonly property string hostAddress: connection ? connection.hostAddress : ""
    readonly property var connectionStatus: connection ? connection.connectionStatus : ConnectionStatus.Disconnected
    readonly property var disconnectReason: connection ? connection.disconnectReason : DisconnectReason.None
    readonly property bool isConnected: connectionStatus === ConnectionStatus.Connected
    readonly property bool isLost: connectionStatus === ConnectionStatus.Disconnected
                                   && disconnectReason === DisconnectReason.ConnectionLost
    readonly property bool isFailed: connectionStatus === ConnectionStatus.Disconnected
                                     && disconnectReason === DisconnectReason.ConnectionFailed

    readonly property int selectedRow: serverList.currentIndex
    readonly property bool connectCondition: selectedRow >= 0 || hostInput.text.length > 0

    // The rows are read again whenever the list's rows, their addresses or the host change.
    property int rowsRevision: 0
    function rowIsActive(row) {
        if (!serverListModel || hostAddress === "" || row < 0)
            return false
        var addresses = serverListModel.data(row, ServerListModel.AddressesRole)
        if (addresses && Array.prototype.indexOf.call(addresses, hostAddress) >= 0)
            return true
        return serverListModel.data(row, ServerListModel.HostnameRole) === hostAddress
    }
    readonly property bool activeServerInList: {
        rowsRevision
        for (var row = 0; row < serverCount; ++row)
            if (rowIsActive(row))
                return true
        return false
    }
    readonly property bool selectedIsActive: {
        rowsRevision
        return rowIsActive(selectedRow)
    }

    readonly property string connectionStatusText: {
        if (serverCount === 0)
            return qsTr("No servers available on the Network. Check your Network connection or Server status.")
        if (isFailed)
            return qsTr("Unable to connect to the server. The server may be unreachable or offline.")
        if (isLost)
            return qsTr("Lost connection to the server. Please try to reconnect or select another server to continue.")
        return ""
    }
    readonly property var connectionStatusIcon: serverCount === 0 ? StatusIcon.Status.Warning
                                              : isFailed || isLost ? StatusIcon.Status.Error : undefined
    readonly property string connectButtonText: selectedIsActive && (isConnected || isLost)
                                                ? qsTr("Reconnect") : qsTr("Connect")
    readonly property string manualStatusText: {
        switch (connectionStatus) {
        case ConnectionStatus.Connecting: return qsTr("Connecting...")
        case ConnectionStatus.Connected: return qsTr("Connected")
        }
        if (isLost)
            return qsTr("Connection lost")
        if (isFailed)
            return qsTr("Connection failed")
        return ""
    }
    readonly property var manualStatusIcon: isConnected ? StatusIcon.Status.Success
        : connectionStatus === ConnectionStatus.Disconnected && disconnectReason !== DisconnectReason.None
          ? StatusIcon.Status.Error : undefined
    readonly property bool manualStatusShown: !activeServerInList && hostAddress === hostInput.text

    // An address the operator did not type here (the command line's): shown as typed, so that
    // the status beside it tells what became of it.
    function showTypedAddress(host) {
        serverList.currentIndex = -1
        hostInput.text = host
    }

    function connectToServer() {
        if (!connection || !connectCondition)
            return
        var addresses = selectedRow >= 0 && serverListModel
                ? serverListModel.data(selectedRow, ServerListModel.AddressesRole) : [hostInput.text]
        var hosts = []
        for (var i = 0; i < addresses.length; ++i)
            hosts.push(String(addresses[i]))
        connection.connectServer(hosts)
    }

    width: 480
    height: 500
    minimumWidth: 480
    minimumHeight: 500
    rejectOnEscapePress: false
    title: qsTr("Connect to Server")

    buttonModel: ListModel {
        id: buttons
        ListElement { text: qsTr("Disconnect"); colorGroup: Tessarine.RedColorGroup; accept: false; enabled: false; close: false }
        ListElement { text: qsTr("Connect"); colorGroup: Tessarine.GreenColorGroup; accept: true; enabled: false; close: false }
    }
    // The model's elements are plain values: they follow the bindings through these.
    onIsConnectedChanged: {
        buttons.setProperty(0, "enabled", isConnected)
        if (isConnected)
            dialog.close()
    }
    onConnectConditionChanged: buttons.setProperty(1, "enabled", connectCondition)
    onConnectButtonTextChanged: buttons.setProperty(1, "text", connectButtonText)
    Component.onCompleted: {
        // The dialog card takes the focus as well; the address field is the one to type into.
        hostInput.forceActiveFocus()
        buttons.setProperty(0, "enabled", isConnected)
        buttons.setProperty(1, "enabled", connectCondition)
        buttons.setProperty(1, "text", connectButtonText)
    }

    onAccepted: connectToServer()
    onRejected: if (connection) connection.disconnectServer()

    Connections {
        target: dialog.serverListModel
        function onRowsInserted() { dialog.rowsRevision++ }
        function onRowsRemoved() { dialog.rowsRevision++ }
        function onModelReset() { dialog.rowsRevision++ }
        // Not for the status alone, which every heartbeat and every second's ageing report.
        function onDataChanged(topLeft, bottomRight, roles) {
            if (roles.length === 0 || roles.indexOf(ServerListModel.AddressesRole) >= 0
                    || roles.indexOf(ServerListModel.HostnameRole) >= 0)
                dialog.rowsRevision++
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 10

        ZvLabel {
            Layout.fillWidth: true
            style: Styles.zv_h5
            text: qsTr("Connect to Server on Network")
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: Colors.zv_slate_grey_900
            radius: 6

            ZvListView {
                id: serverList
                objectName: "serverList"
                anchors.fill: parent
                anchors.margins: 4
                spacing: 4
                currentIndex: -1
                model: dialog.serverListModel
                // A model that changes its rows would otherwise move the selection to row 0.
                onCountChanged: if (count === 0) currentIndex = -1

                delegate: ServerRowDelegate {
                    required property int index
                    required property var model
                    width: serverList.width
                    rowData: model
                    selected: ListView.isCurrentItem
                    serverActive: {
                        dialog.rowsRevision
                        return dialog.rowIsActive(index)
                    }
                    connectionStatus: dialog.connectionStatus
                    disconnectReason: dialog.disconnectReason
                    onClicked: serverList.currentIndex = index
                }
            }

            RowLayout {
                objectName: "noServersRow"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: 36
                spacing: 9
                visible: dialog.serverCount === 0
                ZvIcon {
                    Layout.leftMargin: 10
                    source: "qrc:/icons/disconnected-from-server.svg"
                }
                ZvLabel {
                    objectName: "noServersLabel"
                    Layout.fillWidth: true
                    text: "No Servers available"
                    color: Colors.zv_white_30
                }
            }
        }

        ZvLabel {
            Layout.fillWidth: true
            style: Styles.zv_h5
            text: qsTr("Or connect with Hostname or IP address")
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            ZvLabel {
                text: qsTr("Hostname or IP address:")
                color: Colors.zv_white_70
            }
            ZvTextInput {
                id: hostInput
                objectName: "hostInput"
                implicitWidth: 140
                implicitHeight: 24
                placeholder: ""
                placeholderTextColor: Colors.zv_white_30
                maximumLength: 256
                inputFocusOnTab: false
                focus: true
                clip: true
                // Typed text and a selected row never both decide the target.
                onIsEditingChanged: if (isEditing) serverList.currentIndex = -1
                onAccepted: dialog.connectToServer()
            }
            StatusIcon {
                objectName: "manualConnectionStatusIcon"
                status: dialog.manualStatusIcon
                visible: dialog.manualStatusShown && dialog.manualStatusIcon !== undefined
            }
            ZvLabel {
                objectName: "manualConnectionStatusLabel"
                Layout.fillWidth: true
                text: dialog.manualStatusText
                color: Colors.zv_white_70
                visible: dialog.manualStatusShown
                elide: Text.ElideRight
            }
        }

        Rectangle {
            objectName: "statusBox"
            Layout.fillWidth: true
            Layout.preferredHeight: statusRow.implicitHeight + 14
            color: Colors.zv_white_4
            radius: 6
            visible: dialog.connectionStatusText !== ""

            RowLayout {
                id: statusRow
                anchors.fill: parent
                anchors.margins: 8
                spacing: 8
                StatusIcon {
                    objectName: "statusBoxIcon"
                    Layout.alignment: Qt.AlignTop
                    baseWidth: 18
                    baseHeight: 18
                    status: dialog.connectionStatusIcon
                    visible: dialog.connectionStatusIcon !== undefined
                }
                ZvLabel {
                    objectName: "statusTextLabel"
                    Layout.fillWidth: true
                    style: Styles.zv_body_1_semibold
                    wrapMode: Text.WordWrap
                    text: dialog.connectionStatusText
                }
            }
        }
    }
}
