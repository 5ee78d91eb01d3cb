import QtQuick
import ZvCommon

// The label cell: takes the tab focus, starts editing on Enter or Return or a click on the
// focused cell, and reports the finished edit.
Item {
    id: label

    property var value: undefined
    property color textColor: Colors.zv_white_70
    readonly property alias isEditing: input.isEditing

    signal nameEdited(string text)
    signal editingStarted()

    function startEditing() {
        input.startEditing()
    }

    activeFocusOnTab: true

    Keys.priority: Keys.AfterItem
    Keys.onPressed: (event) => {
        if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
            return
        label.startEditing()
        event.accepted = true
    }

    ZvTextInput {
        id: input
        objectName: "cueLabelInput"
        anchors.fill: parent
        flat: true
        maximumLength: 40
        inputFocusOnTab: false
        placeholder: ""
        textColor: label.textColor
        text: label.value === undefined || label.value === null ? "-" : label.value
        onIsEditingChanged: if (isEditing) label.editingStarted()
        onEditingFinished: label.nameEdited(text)
    }
    // Over the text until editing starts, so that the first click only focuses the cell.
    MouseArea {
        anchors.fill: parent
        z: 1
        enabled: !input.isEditing
        onClicked: {
            if (label.activeFocus)
                label.startEditing()
            else
                label.forceActiveFocus()
        }
    }
    Rectangle {
        objectName: "cueLabelFocusBorder"
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: Colors.zv_white
        visible: label.activeFocus
    }
    HoverHandler {
        id: hover
    }
    ZvToolTip {
        text: input.isElided && hover.hovered ? input.text : ""
    }
}
