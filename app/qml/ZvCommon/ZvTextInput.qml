import QtQuick

// A single-line text field. Escape puts back the text held when the edit began; Return, Enter
// and focus loss finish the edit and hand the focus back to the parent item.
FocusScope {
    id: field

    property bool flat: false
    property bool invalid: false
    property bool inputFocusOnTab: true
    property bool hovered: enabled && pointer.hovered
    property string placeholder: qsTr("Enter text")
    property font font: Styles.zv_body_1.font
    property color textColor: Colors.zv_white_70
    property var placeholderTextColor: Colors.zv_white_70

    property alias inputField: input
    property alias validator: input.validator
    property alias inputMethodHints: input.inputMethodHints
    property alias maximumLength: input.maximumLength
    property alias text: input.text
    property alias radius: background.radius
    property alias border: background.border
    property alias backgroundColor: background.color

    readonly property bool isEditing: input.activeFocus
    readonly property bool isElided: !isEditing && shownText.truncated

    signal accepted()
    signal editingFinished()
    signal textEdited()

    function startEditing() {
        input.forceActiveFocus()
    }

    // Hands the focus to the parent item. The field lets go of its own focus first: a parent
    // that is a focus scope would otherwise give it straight back.
    function leave() {
        field.cancelling = true
        field.focus = false
        input.focus = false
        if (field.parent)
            field.parent.forceActiveFocus()
        input.focus = true
        field.cancelling = false
    }

    // The text that Escape restores.
    property string restoreText: ""
    // Set while the field hands the focus away, so that the focus loss is not another finished
    // edit (after Escape, none at all).
    property bool cancelling: false

    readonly property string visualState: {
        if (!flat) {
            if (!invalid) {
                if (enabled && !isEditing && !hovered) return "normal"
                if (!enabled) return "normal-disabled"
                if (isEditing) return "normal-active"
                return "normal-hovered"
            }
            if (enabled && !isEditing && !hovered) return "invalid"
            if (!enabled) return "invalid-disabled"
            if (isEditing) return "invalid-active"
            return "invalid-hovered"
        }
        if (enabled && !isEditing) return "flat"
        if (enabled) return "flat-active"
        return "flat-disabled"
    }
    readonly property color effectiveTextColor: {
        switch (visualState) {
        case "normal-disabled": case "invalid-disabled": return Colors.zv_white_50
        case "normal-active": case "invalid-active": case "flat-active": return Colors.zv_white
        }
        return textColor
    }
    readonly property color borderColor: {
        switch (visualState) {
        case "normal-active": case "flat-active": return Colors.zv_blue
        case "normal-hovered": return Colors.zv_white_70
        case "invalid": return Colors.zv_red_80
        case "invalid-disabled": return Colors.zv_red_50
        case "invalid-active": case "invalid-hovered": return Colors.zv_red
        }
        return Colors.zv_black_50
    }
    readonly property real borderWidth: visualState === "invalid-active" || visualState === "invalid-hovered"
                                        ? 2 * Styles.geometry.frame.border : Styles.geometry.frame.border

    implicitWidth: input.implicitWidth + 2 * Styles.geometry.textInput.horizontalMargin
    implicitHeight: input.implicitHeight + 2 * Styles.geometry.textInput.verticalMargin
    opacity: visualState === "normal-disabled" || visualState === "invalid-disabled"
             || visualState === "flat-disabled" ? 0.3 : 1

    Rectangle {
        id: background
        objectName: "textInputBackground"
        anchors.fill: parent
        visible: field.visualState !== "flat" && field.visualState !== "flat-disabled"
        color: Colors.zv_black_30
        radius: Styles.geometry.textInput.radius
        border.width: field.borderWidth
        border.color: field.borderColor
    }

    HoverHandler {
        id: pointer
    }

    TextInput {
        id: input
        objectName: "textInputField"
        anchors.fill: parent
        anchors.leftMargin: Styles.geometry.textInput.horizontalMargin
        anchors.rightMargin: Styles.geometry.textInput.horizontalMargin
        anchors.topMargin: Styles.geometry.textInput.verticalMargin
        anchors.bottomMargin: Styles.geometry.textInput.verticalMargin
        verticalAlignment: TextInput.AlignVCenter
        activeFocusOnTab: field.inputFocusOnTab
        focus: true
        clip: true
        font: field.font
        selectByMouse: true
        color: activeFocus ? field.effectiveTextColor : "transparent"
        selectionColor: Colors.zv_blue

        onActiveFocusChanged: if (activeFocus) field.restoreText = text
        onTextChanged: if (!activeFocus) field.restoreText = text
        onAccepted: field.accepted()
        onTextEdited: field.textEdited()
        onEditingFinished: {
            if (field.cancelling)
                return
            field.restoreText = text
            field.editingFinished()
            if (input.activeFocus)
                field.leave()
        }

        Keys.priority: Keys.AfterItem
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                event.accepted = true
            } else if (event.key === Qt.Key_Escape && input.activeFocus) {
                field.cancelling = true
                input.text = field.restoreText
                field.textEdited()
                field.leave()
                event.accepted = true
            }
        }
    }

    Text {
        id: shownText
        objectName: "textInputShown"
        textFormat: Text.PlainText
        anchors.fill: input
        anchors.leftMargin: 4
        verticalAlignment: Text.AlignVCenter
        visible: !input.activeFocus
        text: input.text
        font: field.font
        color: field.effectiveTextColor
        elide: Text.ElideRight
    }
    Text {
        objectName: "textInputPlaceholder"
        textFormat: Text.PlainText
        anchors.fill: input
        anchors.leftMargin: 4
        verticalAlignment: Text.AlignVCenter
        visible: !input.activeFocus && input.text === ""
        text: field.placeholder
        font: field.font
        color: field.placeholderTextColor
    }
}
