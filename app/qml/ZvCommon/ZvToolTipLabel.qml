import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A label with an information icon that explains it in a tool tip.
RowLayout {
    id: row

    property alias text: label.text
    property alias style: label.style
    property alias toolTipText: infoToolTip.text

    spacing: Styles.geometry.frame.spacing

    ZvLabel {
        id: label
        style: Styles.zv_body_1
    }
    ZvIcon {
        id: info
        objectName: "infoIcon"
        Layout.alignment: Qt.AlignVCenter
        source: "qrc:/icons/info-18.svg"
        toolTipEnabled: true
        ToolTip {
            id: infoToolTip
            objectName: "infoToolTip"
            visible: info.hovered && text !== ""
        }
    }
}
