import QtQuick

// A timecode shown as four digit segments and three separators, typed over in place. Leaving
// the segments commits the edit; Escape puts the last valid value back.
ZvFrame {
    id: display

    property int leftMargin: 0
    property int rightMargin: 0
    readonly property bool hasFocus: activeFocus || scope.activeFocus
    property bool editable: true
    property bool allowNegative: false
    property bool isActive: true
    property bool isError: false
    property bool allowFocusExitWithKeys: true
    property string text: ""
    property color textcolor: enabled ? Colors.zv_white : Colors.zv_white_50
    property color focusBorderColor: Colors.zv_blue
    property font displayFont: Qt.font({ family: "Roboto Mono", pixelSize: Math.round(20 * multiplier),
                                         weight: Font.Light, bold: false })
    readonly property bool isEditing: scope.activeFocus
    readonly property bool isSelected: hasFocus
    readonly property real multiplier: typeof fontSizes !== "undefined" && fontSizes ? fontSizes.fontMultiplier : 1

    signal timecodeEdited(string text)

    // The last valid value, which Escape restores.
    property string lastValid: ""
    property bool skipCommit: false
    readonly property var segments: [first, second, third, fourth]
    readonly property var separators: [sep1, sep2, sep3]

    radius: 1
    activeFocusOnTab: editable
    color: hasFocus && isEditing ? Colors.zv_black_30 : "transparent"
    border.width: hasFocus || isError ? 1 : 0
    border.color: isError ? Colors.zv_red : isEditing ? Colors.zv_blue : focusBorderColor
    implicitWidth: row.implicitWidth + leftMargin + rightMargin
    implicitHeight: row.implicitHeight

    function show(timecode) {
        const parts = timecode.split(/([:;.])/)
        if (parts.length < 7)
            return
        // The width first: the segment pads what it is given to the width it has.
        fourth.digits = parts[6].length > 2 ? 3 : 2
        for (let i = 0; i < 4; ++i)
            segments[i].text = parts[2 * i]
        for (let j = 0; j < 3; ++j)
            separators[j].text = parts[2 * j + 1]
    }

    onTextChanged: {
        lastValid = text
        show(text)
    }

    function commit() {
        if (skipCommit) {
            skipCommit = false
            return
        }
        let joined = ""
        for (let i = 0; i < 4; ++i)
            joined += segments[i].text + (i < 3 ? separators[i].text : "")
        joined = joined.trim()
        if (joined !== text) {
            text = joined
            timecodeEdited(text)
        }
    }

    function cancel() {
        skipCommit = true
        show(lastValid)
        display.forceActiveFocus()
    }

    function backTo(index) {
        segments[index].activateAtCursorPosition(index === 0 && allowNegative ? 2 : 1)
    }

    Keys.onPressed: (event) => {
        if (!editable || (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter))
            return
        if (isEditing)
            display.forceActiveFocus()
        else
            first.activateAtCursorPosition(0)
        event.accepted = true
    }

    TapHandler {
        enabled: display.editable && !display.hasFocus
        onTapped: display.forceActiveFocus()
    }

    FocusScope {
        id: scope
        anchors.fill: parent
        anchors.leftMargin: display.leftMargin
        anchors.rightMargin: display.rightMargin
        enabled: display.hasFocus && display.enabled
        onActiveFocusChanged: if (!activeFocus) display.commit()

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 0

            DigitInputField {
                id: first
                objectName: "segment1"
                editable: display.editable
                allowNegative: display.allowNegative
                isValid: display.isActive || display.isEditing
                font: display.displayFont
                digitColor: display.textcolor
                allowKeyFocusLeft: display.allowFocusExitWithKeys
                onAdvanceFocus: second.activateAtCursorPosition(0)
                onMoveBackFocus: display.forceActiveFocus()
                onInputCancelled: display.cancel()
            }
            DigitInputFieldSeparator {
                id: sep1
                text: ":"
                font: display.displayFont
                color: display.textcolor
                editable: display.editable
                onMoveBackFocus: display.backTo(0)
                onAdvanceFocus: second.activateAtCursorPosition(0)
            }
            DigitInputField {
                id: second
                objectName: "segment2"
                editable: display.editable
                isValid: display.isActive || display.isEditing
                font: display.displayFont
                digitColor: display.textcolor
                onAdvanceFocus: third.activateAtCursorPosition(0)
                onMoveBackFocus: display.backTo(0)
                onInputCancelled: display.cancel()
            }
            DigitInputFieldSeparator {
                id: sep2
                text: ":"
                font: display.displayFont
                color: display.textcolor
                editable: display.editable
                onMoveBackFocus: display.backTo(1)
                onAdvanceFocus: third.activateAtCursorPosition(0)
            }
            DigitInputField {
                id: third
                objectName: "segment3"
                editable: display.editable
                isValid: display.isActive || display.isEditing
                font: display.displayFont
                digitColor: display.textcolor
                onAdvanceFocus: fourth.activateAtCursorPosition(0)
                onMoveBackFocus: display.backTo(1)
                onInputCancelled: display.cancel()
            }
            DigitInputFieldSeparator {
                id: sep3
                text: ":"
                font: display.displayFont
                color: display.textcolor
                editable: display.editable
                onMoveBackFocus: display.backTo(2)
                onAdvanceFocus: fourth.activateAtCursorPosition(0)
            }
            DigitInputField {
                id: fourth
                objectName: "segment4"
                editable: display.editable
                isValid: display.isActive || display.isEditing
                font: display.displayFont
                digitColor: display.textcolor
                allowKeyFocusRight: display.allowFocusExitWithKeys
                allowFocusExitOnLastCharacterInput: false
                onAdvanceFocus: display.forceActiveFocus()
                onMoveBackFocus: display.backTo(2)
                onInputCancelled: display.cancel()
            }
        }
    }
}
