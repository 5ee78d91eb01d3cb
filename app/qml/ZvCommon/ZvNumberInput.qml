import QtQuick
import QtQuick.Controls

// An integer field with optional inclusive limits; a value out of range draws the field's
// error frame and an error icon.
Item {
    id: number

    property bool showErrors: true
    readonly property bool hasErrors: priv.hasErrors
    property alias errorText: errorToolTip.text
    property var minValue: undefined
    property var maxValue: undefined
    property int value: 0
    property string units: ""

    property alias flat: field.flat
    property alias inputFocusOnTab: field.inputFocusOnTab
    property alias hovered: field.hovered
    property alias placeholder: field.placeholder
    property alias font: field.font
    property alias textColor: field.textColor
    property alias inputField: field.inputField
    property alias validator: field.validator
    property alias maximumLength: field.maximumLength
    property alias radius: field.radius
    property alias border: field.border
    property alias backgroundColor: field.backgroundColor
    property alias text: field.text

    signal editingFinished()
    signal valueEdited()

    function isValid(candidate) {
        if (minValue !== undefined && minValue !== null && candidate < minValue)
            return false
        if (maxValue !== undefined && maxValue !== null && candidate > maxValue)
            return false
        return true
    }

    function apply(candidate) {
        priv.hasErrors = !isValid(candidate)
        value = candidate
    }

    function finishEdit() {
        if (field.text === "") {
            field.text = "0"
            apply(0)
        }
        editingFinished()
    }

    QtObject {
        id: priv
        property bool hasErrors: false
    }

    implicitHeight: field.implicitHeight
    implicitWidth: row.implicitWidth

    onValueChanged: {
        if (String(value) !== field.text) {
            priv.hasErrors = !isValid(value)
            field.text = String(value)
        }
    }
    Component.onCompleted: {
        priv.hasErrors = !isValid(value)
        field.text = String(value)
    }

    FontMetrics {
        id: metrics
        font: field.font
    }

    Row {
        id: row
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: Styles.geometry.frame.spacing

        ZvTextInput {
            id: field
            objectName: "numberField"
            placeholder: ""
            inputMethodHints: Qt.ImhDigitsOnly
            validator: IntValidator {
                bottom: number.minValue !== undefined && number.minValue !== null && number.minValue >= 0
                        ? 0 : -2147483647 - 1
            }
            invalid: number.hasErrors
            implicitWidth: metrics.advanceWidth("M") * maximumLength + 2 * Styles.geometry.frame.spacing
            onTextEdited: {
                // An emptied field waits for the end of the edit, which makes it 0.
                const typed = parseInt(text, 10)
                if (isNaN(typed))
                    return
                number.apply(typed)
                number.valueEdited()
            }
            onEditingFinished: number.finishEdit()
            // The validator holds back the finished edit of an empty field; leaving it
            // finishes it all the same.
            onIsEditingChanged: if (!isEditing && text === "") number.finishEdit()
        }
        ZvLabel {
            objectName: "numberUnits"
            anchors.verticalCenter: parent.verticalCenter
            visible: number.units !== ""
            text: number.units
            color: Colors.zv_white_70
        }
        ZvIcon {
            id: errorIcon
            objectName: "numberErrorIcon"
            anchors.verticalCenter: parent.verticalCenter
            visible: number.showErrors && number.hasErrors
            source: "qrc:/icons/error-18.svg"
            color: Colors.zv_red
            baseWidth: 12
            baseHeight: 12
            toolTipEnabled: true
            ToolTip {
                id: errorToolTip
                objectName: "numberErrorToolTip"
                visible: errorIcon.hovered && text !== ""
            }
        }
    }
}
