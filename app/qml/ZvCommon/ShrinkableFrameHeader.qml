import QtQuick
import QtQuick.Layouts

// The title of a shrinkable frame with its collapse button; minimized, the title reads upwards
// under the button.
ZvFrame {
    id: header

    property bool collapseLeft: true
    property int minWidth: headerText.implicitWidth + shrinkButton.implicitWidth + 2 * Styles.geometry.frame.padding
    property bool isMinimized: false
    property bool isResizing: false
    property bool showShrinkButton: true
    property alias name: headerText.text

    implicitHeight: headerText.implicitHeight

    GridLayout {
        id: grid
        anchors.fill: parent
        flow: GridLayout.TopToBottom
        rows: 1
        columns: 3
        opacity: header.isResizing ? 0 : 1

        ZvLabel {
            id: headerText
            style: Styles.zv_h2
            Layout.column: 0
            Layout.row: 0
        }
        Item {
            id: filler
            Layout.fillWidth: true
            Layout.column: 1
            Layout.row: 0
        }
        ZvFlatButton {
            id: shrinkButton
            objectName: "shrinkButton"
            visible: header.showShrinkButton
            currentIcon: header.collapseLeft ? "qrc:/icons/arrows_left.svg" : "qrc:/icons/arrows_right.svg"
            Layout.preferredWidth: height
            Layout.column: 2
            Layout.row: 0
            onClicked: header.isMinimized = !header.isMinimized
        }
        Item {
            id: verticalTextBox
            visible: false
            implicitWidth: headerText.implicitHeight
            implicitHeight: headerText.implicitWidth
            ZvLabel {
                style: Styles.zv_h2
                text: headerText.text
                anchors.centerIn: parent
                rotation: -90
            }
        }
        Item {
            id: verticalFiller
            visible: false
            Layout.fillHeight: true
        }
    }

    states: State {
        name: "vertical"
        when: header.isMinimized
        PropertyChanges { target: grid; rows: 3; columns: 1; flow: GridLayout.LeftToRight }
        PropertyChanges { target: headerText; visible: false }
        PropertyChanges { target: filler; visible: false }
        PropertyChanges {
            target: shrinkButton
            rotation: 180
            Layout.row: 0
            Layout.column: 0
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
        }
        PropertyChanges { target: verticalTextBox; visible: true; Layout.row: 1; Layout.column: 0 }
        PropertyChanges { target: verticalFiller; visible: true; Layout.row: 2; Layout.column: 0 }
        PropertyChanges {
            target: header
            minWidth: headerText.implicitHeight + 2 * Styles.geometry.frame.padding
            implicitWidth: headerText.implicitHeight
            implicitHeight: header.parent ? header.parent.height : 0
        }
    }
}
