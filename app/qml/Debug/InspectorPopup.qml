import QtQuick
import QtQuick.Layouts
import ZvCommon

// What the inspector tells of the object under the cursor.
ZvFrame {
    id: popup

    property string className: ""
    property string locatorPath: ""
    property string objectName: ""
    property string screenPosition: ""
    property string windowPosition: ""
    property var metadata: ({})

    border.color: Colors.zv_green
    color: "#19242B"
    implicitWidth: content.implicitWidth + 20
    implicitHeight: content.implicitHeight + 20

    ColumnLayout {
        id: content
        x: 10
        y: 10
        width: popup.width - 20
        spacing: 2

        ZvLabel {
            objectName: "locatorLabel"
            text: "Locator: " + popup.locatorPath
            wrapMode: Text.WordWrap
            Layout.maximumWidth: 800
        }
        ZvLabel {
            text: "Object: " + popup.objectName
        }
        ZvLabel {
            text: "Class: " + popup.className
        }
        ZvLabel {
            text: "Position (screen): " + popup.screenPosition
        }
        ZvLabel {
            text: "Position (window): " + popup.windowPosition
        }
        ZvLabel {
            text: "Hold Alt and press W or S to move up and down the hierarchy."
            color: Colors.zv_green
            font.italic: true
            wrapMode: Text.WordWrap
            Layout.maximumWidth: 800
        }
        Rectangle {
            implicitHeight: 1
            Layout.fillWidth: true
            color: Colors.zv_green
        }
        Repeater {
            model: Object.keys(popup.metadata)

            ZvLabel {
                readonly property var value: popup.metadata[modelData]
                text: modelData + ": " + (value === undefined ? "" : String(value))
            }
        }
    }
}
