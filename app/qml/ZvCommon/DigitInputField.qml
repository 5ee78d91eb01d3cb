import QtQuick

// One fixed-width digit segment of a timecode field: typing overwrites digits in place and
// the arrow keys and Tab move between segments.
TextInput {
    id: segment

    property int digits: 2
    property int fieldLen: allowNegative ? digits + 1 : digits
    property bool editable: false
    property bool allowNegative: false
    property bool isValid: true
    property bool allowKeyFocusLeft: true
    property bool allowKeyFocusRight: true
    property bool allowFocusExitOnLastCharacterInput: true

    signal advanceFocus()
    signal moveBackFocus()
    signal inputCancelled()

    function activateAtCursorPosition(pos) {
        forceActiveFocus()
        cursorPosition = Math.max(0, Math.min(fieldLen, pos))
    }

    function overwriteCharacter(character, offsetFromCursor, newCursorOffset) {
        const at = cursorPosition + offsetFromCursor
        const cursor = cursorPosition
        text = text.substring(0, at) + character + text.substring(at + 1)
        cursorPosition = cursor + newCursorOffset
    }

    readOnly: !editable
    cursorVisible: editable && activeFocus
    selectByMouse: editable
    focus: false
    property color digitColor: Colors.zv_white
    color: isValid ? digitColor : "transparent"
    validator: RegularExpressionValidator {
        regularExpression: segment.allowNegative ? /^-?\d{1,100}$/ : /^\d{1,100}$/
    }

    onActiveFocusChanged: if (activeFocus) cursorPosition = 0
    onTextChanged: {
        if (!editable)
            return
        let normal = text.replace(/[^0-9]/g, "")
        const signPlaces = allowNegative ? 1 : 0
        while (normal.length < fieldLen - signPlaces)
            normal = "0" + normal
        if (allowNegative)
            normal = (text.startsWith("-") ? "-" : " ") + normal
        if (normal !== text) {
            const cursor = cursorPosition
            text = normal
            cursorPosition = Math.min(cursor, fieldLen)
        }
    }

    // Dashes in place of the digits while the value is not valid.
    Text {
        textFormat: Text.PlainText
        anchors.fill: parent
        visible: !segment.isValid
        text: "-".repeat(segment.digits)
        font: segment.font
        color: Colors.zv_white_50
        horizontalAlignment: segment.horizontalAlignment
        verticalAlignment: segment.verticalAlignment
    }

    TapHandler {
        enabled: segment.editable
        onTapped: (point) => {
            // The digit under the pointer is the one typed over next: the nearest place between
            // two digits would be the next digit for a click on the right half of one.
            const pos = segment.positionAt(point.position.x, point.position.y,
                                           TextInput.CursorOnCharacter)
            segment.activateAtCursorPosition(Math.min(pos, segment.fieldLen - 1))
        }
    }

    Keys.onPressed: (event) => {
        if (event.matches(StandardKey.Paste)) {
            console.log("Paste prevented for now")
            event.accepted = true
            return
        }
        const key = event.key
        event.accepted = true
        if (key === Qt.Key_Escape) {
            inputCancelled()
            segment.focus = false
        } else if (key === Qt.Key_Return || key === Qt.Key_Enter) {
            event.accepted = false
        } else if (key === Qt.Key_Tab) {
            if (allowKeyFocusRight) advanceFocus()
        } else if (key === Qt.Key_Backtab) {
            if (allowKeyFocusLeft) moveBackFocus()
        } else if (key === Qt.Key_Right) {
            if (cursorPosition >= fieldLen - 1 && allowKeyFocusRight)
                advanceFocus()
            else
                cursorPosition = Math.min(fieldLen, cursorPosition + 1)
        } else if (key === Qt.Key_Left) {
            if (cursorPosition === 0 && allowKeyFocusLeft)
                moveBackFocus()
            else
                cursorPosition = Math.max(0, cursorPosition - 1)
        } else if (key === Qt.Key_Backspace) {
            if (cursorPosition > 0)
                overwriteCharacter("0", -1, -1)
        } else if (key === Qt.Key_Delete) {
            if (cursorPosition < fieldLen)
                overwriteCharacter("0", 0, 0)
        } else if (key === Qt.Key_Minus) {
            if (allowNegative && cursorPosition === 0)
                overwriteCharacter("-", 0, 1)
        } else if (key >= Qt.Key_0 && key <= Qt.Key_9) {
            if (!editable || cursorPosition >= fieldLen)
                return
            if (allowNegative && cursorPosition === 0)
                overwriteCharacter(" ", 0, 1)
            overwriteCharacter(String(key - Qt.Key_0), 0, 1)
            if (cursorPosition >= fieldLen && allowKeyFocusRight && allowFocusExitOnLastCharacterInput)
                advanceFocus()
        }
    }
}
