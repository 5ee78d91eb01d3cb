import QtQuick
import ZvCommon

// The offset of the selected source, typed in place or stepped by a frame with the minus and
// plus buttons. A text the model cannot read is marked and not sent; every change of the
// model's offset rewrites the field and clears the mark.
Rectangle {
    id: editor

    property var timecodeModel: null

    color: Colors.zv_black_30
    radius: 4
    border.width: 1
    border.color: hover.hovered ? Colors.zv_white_70 : Colors.zv_black_50
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    HoverHandler {
        id: hover
    }

    // Flat: no background or border, the opaque group's text colours.
    ButtonColorGroup {
        id: flatColors
        readonly property QtObject opaque: Styles.colors.buttonGroups.defaultOpaque
        defaultBackground: "transparent"
        disabledBackground: "transparent"
        focusedBackground: "transparent"
        hoveredBackground: "transparent"
        pressedBackground: "transparent"
        defaultBorder: "transparent"
        disabledBorder: "transparent"
        focusedBorder: "transparent"
        hoveredBorder: "transparent"
        pressedBorder: "transparent"
        defaultText: opaque.defaultText
        disabledText: opaque.disabledText
        focusedText: opaque.focusedText
        hoveredText: opaque.hoveredText
        pressedText: opaque.pressedText
    }

    function showModelOffset() {
        offsetDisplay.text = timecodeModel ? timecodeModel.offset : ""
        offsetDisplay.isError = false
    }

    Row {
        id: row
        anchors.centerIn: parent

        ZvButton {
            objectName: "offsetMinusButton"
            anchors.verticalCenter: parent.verticalCenter
            colorGroup: flatColors
            currentIcon: "qrc:/TimecodeView/icon/minus.svg"
            radius: 6
            enabled: editor.timecodeModel !== null
            onClicked: editor.timecodeModel.sendOffset(editor.timecodeModel.offsetDecremented(1))
        }
        ZvTimecodeDisplay {
            id: offsetDisplay
            objectName: "offsetDisplay"
            anchors.verticalCenter: parent.verticalCenter
            editable: true
            allowNegative: true
            allowFocusExitWithKeys: false
            textcolor: editor.timecodeModel && !editor.timecodeModel.offsetZero ? Colors.zv_white
                                                                                : Colors.zv_white_30
            onTimecodeEdited: typed => {
                if (editor.timecodeModel && editor.timecodeModel.isValidOffset(typed)) {
                    editor.timecodeModel.sendOffset(typed)
                    isError = false
                } else {
                    isError = true
                }
            }
        }
        ZvButton {
            objectName: "offsetPlusButton"
            anchors.verticalCenter: parent.verticalCenter
            colorGroup: flatColors
            currentIcon: "qrc:/TimecodeView/icon/add.svg"
            radius: 4
            enabled: editor.timecodeModel !== null
            onClicked: editor.timecodeModel.sendOffset(editor.timecodeModel.offsetIncremented(1))
        }
    }

    Connections {
        target: editor.timecodeModel
        function onOffsetChanged() { editor.showModelOffset() }
    }
    Component.onCompleted: showModelOffset()
}
