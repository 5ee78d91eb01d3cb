import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vey.Utils
import ZvCommon

// The network configuration: the port this program listens for heartbeats on, and the port
// and interval of the connected server's heartbeats (editable only while one is connected).
ZvDialog {
    id: dialog
    objectName: "discoveryConfigurationDialog"

    property bool isServerEnabled: false
    property int serverDiscoveryPort: 11050
    property int clientDiscoveryPort: 11050
    property int serverHeartbeatIntervalSeconds: 5
    property int minPortValue: 0
    property int maxPortValue: 65535
    property int minHeartbeatIntervalSecondValue: 3
    property int maxHeartbeatIntervalSecondValue: 60

    width: 536
    height: 388
    title: qsTr("Network configuration")
    buttonModel: buttons

    onServerDiscoveryPortChanged: serverPortInput.value = serverDiscoveryPort
    onClientDiscoveryPortChanged: clientPortInput.value = clientDiscoveryPort
    onServerHeartbeatIntervalSecondsChanged: intervalInput.value = serverHeartbeatIntervalSeconds

    QtObject {
        id: priv
        // The server's inputs count only while they can be edited: without a server their
        // values are unknown (-1) and must not keep the client's port from being saved.
        readonly property bool validValues: !clientPortInput.hasErrors
                                            && (!dialog.isServerEnabled
                                                || (!serverPortInput.hasErrors && !intervalInput.hasErrors))
        onValidValuesChanged: buttons.setProperty(1, "enabled", validValues)
    }

    ListModel {
        id: buttons
        ListElement { text: qsTr("Cancel"); colorGroup: Tessarine.RedColorGroup; accept: false; enabled: true }
        ListElement { text: qsTr("Save"); colorGroup: Tessarine.GreenColorGroup; accept: true; enabled: true }
        Component.onCompleted: setProperty(1, "enabled", priv.validValues)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ZvTabBar {
            id: tabs
            Layout.alignment: Qt.AlignHCenter

            ZvTabButton {
                id: zrvTab
                objectName: "zrvTab"
                text: qsTr("Remote Client (ZRV)")
                focusPolicy: Qt.TabFocus
                KeyNavigation.tab: serverTab
            }
            ZvTabButton {
                id: serverTab
                objectName: "serverTab"
                text: qsTr("Server")
                focusPolicy: Qt.TabFocus
                KeyNavigation.backtab: zrvTab
                KeyNavigation.tab: tabs.currentIndex === 0 ? clientPortInput : serverPortInput
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: Colors.zv_white_4
            radius: 4

            StackLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.topMargin: 12
                anchors.bottomMargin: 8
                currentIndex: tabs.currentIndex

                ColumnLayout {
                    spacing: 0
                    ZvLabel {
                        text: qsTr("Network parameters")
                        style: Styles.zv_h4
                    }
                    GridLayout {
                        columns: 2
                        Layout.topMargin: 6
                        ZvLabel {
                            text: qsTr("Discovery port [UDP]:")
                            color: Colors.zv_white_70
                        }
                        ZvNumberInput {
                            id: clientPortInput
                            objectName: "clientDiscoveryPortInput"
                            focus: tabs.currentIndex === 0
                            inputFocusOnTab: true
                            clip: true
                            value: dialog.clientDiscoveryPort
                            minValue: dialog.minPortValue
                            maxValue: dialog.maxPortValue
                            maximumLength: 5
                            Layout.minimumWidth: 160
                            errorText: qsTr("Please enter a valid port number, range: %1-%2.")
                                .arg(dialog.minPortValue).arg(dialog.maxPortValue)
                            onEditingFinished: {
                                console.debug("User applied new client discovery port value: " + value)
                                dialog.clientDiscoveryPort = value
                            }
                        }
                    }
                    ZvLabel {
                        text: qsTr("Range: ") + dialog.minPortValue + "-" + dialog.maxPortValue
                        color: Colors.zv_white_30
                        style: Styles.zv_body_2
                    }
                    Item { Layout.fillHeight: true }
                }

                ColumnLayout {
                    spacing: 0
                    ZvLabel {
                        text: qsTr("Network parameters")
                        style: Styles.zv_h4
                    }
                    GridLayout {
                        columns: 2
                        Layout.topMargin: 6
                        ZvLabel {
                            text: qsTr("Discovery port [UDP]:")
                            color: Colors.zv_white_70
                        }
                        ZvNumberInput {
                            id: serverPortInput
                            objectName: "serverDiscoveryPortInput"
                            Layout.minimumWidth: 160
                            focus: tabs.currentIndex === 1
                            enabled: dialog.isServerEnabled
                            value: dialog.serverDiscoveryPort
                            minValue: dialog.minPortValue
                            maxValue: dialog.maxPortValue
                            maximumLength: 5
                            errorText: qsTr("Please enter a valid port number, range: %1-%2.")
                                .arg(dialog.minPortValue).arg(dialog.maxPortValue)
                            KeyNavigation.tab: intervalInput
                            onEditingFinished: {
                                console.debug("User applied new server discovery port value: " + value)
                                dialog.serverDiscoveryPort = value
                            }
                        }
                        Item { }
                        ZvLabel {
                            text: qsTr("Range: ") + dialog.minPortValue + "-" + dialog.maxPortValue
                            color: Colors.zv_white_30
                            style: Styles.zv_body_2
                        }
                        ZvLabel {
                            Layout.topMargin: 6
                            text: qsTr("Heartbeat interval:")
                            color: Colors.zv_white_70
                        }
                        ZvNumberInput {
                            id: intervalInput
                            objectName: "serverHeartbeatIntervalInput"
                            Layout.topMargin: 6
                            Layout.minimumWidth: 160
                            Layout.alignment: Qt.AlignVCenter
                            focus: tabs.currentIndex === 1
                            enabled: dialog.isServerEnabled
                            units: qsTr("seconds")
                            value: dialog.serverHeartbeatIntervalSeconds
                            minValue: dialog.minHeartbeatIntervalSecondValue
                            maxValue: dialog.maxHeartbeatIntervalSecondValue
                            maximumLength: 2
                            errorText: qsTr("Please enter a valid heartbeat interval, range: %1-%2 seconds.")
                                .arg(dialog.minHeartbeatIntervalSecondValue)
                                .arg(dialog.maxHeartbeatIntervalSecondValue)
                            KeyNavigation.backtab: serverPortInput
                            onEditingFinished: {
                                console.debug("User applied new server heartbeat interval value: " + value)
                                dialog.serverHeartbeatIntervalSeconds = value
                            }
                        }
                        Item { }
                        ZvLabel {
                            text: qsTr("Range: ") + dialog.minHeartbeatIntervalSecondValue + "-"
                                  + dialog.maxHeartbeatIntervalSecondValue
                            color: Colors.zv_white_30
                            style: Styles.zv_body_2
                        }
                    }
                    Item { Layout.fillHeight: true }
                }
            }
        }
    }
}
