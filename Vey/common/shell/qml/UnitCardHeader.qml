import QtQuick
import QtQuick.Layouts
import ZvCommon

// The top row of a unit card: the server's name, its status and the fold button.
Item {
    id: header

    property bool isActive: false
    property bool isUnresponsive: false
    property bool isCollapsed: false
    property bool isHovered: false
    property string unitName: ""
    property string hostname: ""
    readonly property string iconExpanded: "qrc:/icons/arrow-up.svg"
    readonly property string iconCollapsed: "qrc:/icons/arrow-down.svg"
    readonly property var iconStatus: isUnresponsive ? StatusIcon.Status.Warning
                                    : isActive ? StatusIcon.Status.Success : undefined

    signal collapsed(bool isCollapsed)

    readonly property color textColor: isHovered ? Colors.zv_white : Colors.zv_white_70

    implicitWidth: 236
    implicitHeight: 40

    RowLayout {
        anchors.centerIn: parent
        width: 220
        height: 24
        spacing: Styles.geometry.sideDrawer.unitContentSpacing

        Item {
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            ZvIcon {
                anchors.centerIn: parent
                source: "qrc:/icons/vree.svg"
                color: header.textColor
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 24
            ZvLabel {
                objectName: "unitName"
                anchors.fill: parent
                style: Styles.zv_h5
                // The name comes from the network.
                textFormat: Text.PlainText
                text: header.unitName
                elide: Text.ElideMiddle
                verticalAlignment: Text.AlignVCenter
                color: header.textColor
            }
        }
        RowLayout {
            spacing: 8
            StatusIcon {
                objectName: "unitStatusIcon"
                status: header.iconStatus
                visible: header.iconStatus !== undefined
            }
            ZvFlatButton {
                objectName: "unitExpandButton"
                buttonWidth: 24
                currentIcon: header.isCollapsed ? header.iconCollapsed : header.iconExpanded
                onClicked: {
                    header.isCollapsed = !header.isCollapsed
                    header.collapsed(header.isCollapsed)
                }
            }
        }
    }
}
