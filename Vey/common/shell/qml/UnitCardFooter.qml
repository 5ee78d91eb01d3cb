import QtQuick
import QtQuick.Layouts
import ZvCommon

// The bottom row of a unit card: the server's address and firmware.
Item {
    id: footer

    property var addresses: [""]
    property string firmware: ""
    property bool isHovered: false

    readonly property color textColor: isHovered ? Colors.zv_white : Colors.zv_white_70

    implicitHeight: 32

    RowLayout {
        anchors.fill: parent
        anchors.bottomMargin: 8
        spacing: 0
        ZvLabel {
            objectName: "addressLabel"
            Layout.maximumWidth: footer.width / 2
            Layout.alignment: Qt.AlignVCenter
            style: Styles.zv_body_2
            textFormat: Text.PlainText
            text: footer.addresses && footer.addresses.length > 0 && footer.addresses[0] !== undefined
                  ? String(footer.addresses[0]) : ""
            elide: Text.ElideRight
            color: footer.textColor
        }
        Item { Layout.fillWidth: true }
        ZvLabel {
            objectName: "firmwareLabel"
            Layout.maximumWidth: footer.width / 2
            Layout.alignment: Qt.AlignVCenter
            style: Styles.zv_body_2
            // The version comes from the network.
            textFormat: Text.PlainText
            text: "FW: " + footer.firmware
            elide: Text.ElideRight
            color: footer.textColor
        }
    }
}
