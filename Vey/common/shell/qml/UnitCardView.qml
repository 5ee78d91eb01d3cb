import QtQuick
import QtQuick.Layouts
import ZvCommon

// The servers on the network as unit cards, or a note that there are none.
ZvQMLWidget {
    id: view
    objectName: "unitCardView"
    color: "transparent"

    readonly property var connection: session ? session.connectionProvider : null
    readonly property var serverListModel: session ? session.serverListModel : null
    readonly property bool noServers: !serverListModel || serverListModel.serverCount === 0

    ColumnLayout {
        anchors.fill: parent
        spacing: Styles.geometry.frame.spacing

        ZvListView {
            id: list
            objectName: "unitCardList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: Styles.geometry.sideDrawer.unitCardSpacing
            model: view.serverListModel
            visible: !view.noServers

            // Rebuilding the delegates keeps the Tab order in the sorted order after a server
            // was listed above others.
            property bool resetting: false
            onCountChanged: {
                if (resetting)
                    return
                resetting = true
                model = null
                model = view.serverListModel
                resetting = false
            }

            delegate: UnitCardDelegate {
                required property var model
                implicitWidth: 236
                width: implicitWidth
                height: implicitHeight
                serverInfo: model
                connection: view.connection
                Accessible.role: Accessible.Cell
                Accessible.name: unitLabel
            }
        }

        RowLayout {
            objectName: "noServersRow"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 0
            visible: view.noServers
            Item {
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                ZvIcon {
                    anchors.centerIn: parent
                    source: "qrc:/icons/disconnected-from-server.svg"
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 24
                ZvLabel {
                    objectName: "noServersLabel"
                    anchors.fill: parent
                    style: Styles.zv_h5
                    color: Colors.zv_white_30
                    verticalAlignment: Text.AlignVCenter
                    text: qsTr("No Servers on Network")
                }
            }
        }
        Item {
            Layout.fillHeight: true
            visible: view.noServers
        }
    }
}
