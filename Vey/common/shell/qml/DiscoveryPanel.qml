import QtQuick
import QtQuick.Layouts
import ZvCommon

// The "Units" drawer at the left edge of the main window: the servers on the network as
// cards, folding to a narrow strip with its toggle button.
ZvQMLWidget {
    id: root

    property bool open: true
    readonly property int animationDurationMs: 100

    clip: true
    implicitWidth: open ? 264 : 52
    Behavior on implicitWidth {
        NumberAnimation { duration: root.animationDurationMs; easing.type: Easing.OutCubic }
    }

    Rectangle {
        anchors.fill: parent
        color: Colors.zv_black_15
        border.width: 1
        border.color: Colors.zv_white_8
        radius: 12
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 6
        spacing: Styles.geometry.sideDrawer.unitCardSpacing

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 36
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            spacing: 0
            ZvLabel {
                objectName: "titleLabel"
                style: Styles.zv_h2
                text: qsTr("Units")
                opacity: root.open ? 1 : 0
                visible: opacity > 0.0001
                Behavior on opacity {
                    NumberAnimation { duration: root.animationDurationMs; easing.type: Easing.InOutCubic }
                }
            }
            Item { Layout.fillWidth: true }
            ZvFlatButton {
                objectName: "toggleButton"
                currentIcon: "qrc:/icons/drawer.svg"
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                onClicked: root.open = !root.open
                ZvToolTip {
                    objectName: "toggleToolTip"
                    text: root.open ? qsTr("Hide Units") : qsTr("Show Units")
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 8
            Layout.rightMargin: 4
            spacing: 0
            UnitCardView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                opacity: root.open ? 1 : 0
                visible: opacity > 0.0001
                Behavior on opacity {
                    NumberAnimation { duration: root.animationDurationMs; easing.type: Easing.InOutCubic }
                }
            }
        }
    }
}
