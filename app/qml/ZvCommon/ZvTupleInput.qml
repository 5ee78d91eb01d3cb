import QtQuick
import QtQuick.Layouts

// Two values (X and Y, or width and height) edited in pixels or in percent of a reference
// size. Each value is held in both units; linked, the second follows the first in proportion.
Item {
    id: tuple

    enum InputType { Percentage, Pixel }

    property bool showLinkButton: true
    property bool allowTypeChange: true
    readonly property alias isLinked: linkButton.checked
    property alias firstText: firstLabel.text
    property alias secondText: secondLabel.text
    property real firstInput: 0
    property real secondInput: 0
    property int inputType: ZvTupleInput.Percentage
    property real firstPixelBaseValue: 0
    property real secondPixelBaseValue: 0
    property int selectedType: ZvTupleInput.Percentage
    readonly property real firstOutput: selectedType === ZvTupleInput.Pixel ? priv.firstPixel : priv.firstPercent
    readonly property real secondOutput: selectedType === ZvTupleInput.Pixel ? priv.secondPixel : priv.secondPercent
    property var inputTypeModel: [{ text: "%", type: ZvTupleInput.Percentage },
                                  { text: "px", type: ZvTupleInput.Pixel }]
    property alias inputTypeTextRole: selector.textRole
    property alias inputTypeValueRole: selector.valueRole

    objectName: "tuple-input"
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    // The fields' names for locators: the plain names unless the tuple was named otherwise.
    readonly property string namePrefix: objectName === "" || objectName === "tuple-input" ? "tuple" : objectName

    QtObject {
        id: priv
        property real firstPixel: 0
        property real firstPercent: 0
        property real secondPixel: 0
        property real secondPercent: 0
        property bool completed: false
    }

    function setFirst(value, type) {
        if (type === ZvTupleInput.Pixel) {
            priv.firstPixel = value
            priv.firstPercent = 100 * value / firstPixelBaseValue
        } else if (type === ZvTupleInput.Percentage) {
            priv.firstPercent = value
            priv.firstPixel = firstPixelBaseValue * value / 100
        } else {
            console.error("Unknown input type " + type)
            return
        }
        if (isLinked) {
            priv.secondPixel = priv.firstPixel / (firstPixelBaseValue / secondPixelBaseValue)
            priv.secondPercent = priv.firstPercent
        }
        showValues()
    }

    function setSecond(value, type) {
        if (type === ZvTupleInput.Pixel) {
            priv.secondPixel = value
            priv.secondPercent = 100 * value / secondPixelBaseValue
        } else if (type === ZvTupleInput.Percentage) {
            priv.secondPercent = value
            priv.secondPixel = secondPixelBaseValue * value / 100
        } else {
            console.error("Unknown input type " + type)
            return
        }
        if (isLinked) {
            priv.firstPixel = priv.secondPixel * (firstPixelBaseValue / secondPixelBaseValue)
            priv.firstPercent = priv.secondPercent
        }
        showValues()
    }

    function applyValues(first, second) {
        setFirst(first, inputType)
        if (!isLinked)
            setSecond(second, inputType)
    }

    function resetToInput() {
        applyValues(firstInput, secondInput)
    }

    function format(value) {
        const pixels = selectedType === ZvTupleInput.Pixel
        // Without group separators: the fields' validators would refuse them.
        const locale = Qt.locale()
        return Number(value).toLocaleString(locale, "f", pixels ? 0 : 1).replace(/\s/g, "")
                   .split(locale.groupSeparator).join("")
    }

    function showValues() {
        const pixels = selectedType === ZvTupleInput.Pixel
        firstField.text = format(pixels ? priv.firstPixel : priv.firstPercent)
        secondField.text = format(pixels ? priv.secondPixel : priv.secondPercent)
    }

    function showUnit() {
        let found = -1
        for (let i = 0; i < inputTypeModel.length; ++i) {
            if (inputTypeModel[i][selector.valueRole] === selectedType)
                found = i
        }
        if (found < 0)
            console.error("No matching type found from model - type: " + selectedType)
        else
            selector.currentIndex = found
        showValues()
    }

    function readField(text) {
        return Number.fromLocaleString(Qt.locale(), text.replace(/\s/g, ""))
    }

    onFirstInputChanged: setFirst(firstInput, inputType)
    onSecondInputChanged: setSecond(secondInput, inputType)
    onFirstPixelBaseValueChanged: setFirst(firstInput, inputType)
    onSecondPixelBaseValueChanged: setSecond(secondInput, inputType)
    onSelectedTypeChanged: if (priv.completed) showUnit()
    Component.onCompleted: {
        priv.completed = true
        showUnit()
    }

    IntValidator {
        id: pixelValidator
        bottom: -99999
        top: 99999
        locale: Qt.locale().name
    }
    DoubleValidator {
        id: percentValidator
        bottom: 0.1
        top: 9999.9
        decimals: 1
        notation: DoubleValidator.StandardNotation
        locale: Qt.locale().name
    }

    RowLayout {
        id: row
        anchors.fill: parent

        ZvLabel {
            id: firstLabel
            text: "A"
            style: Styles.zv_body_1
            Layout.preferredWidth: 15
        }
        ZvTextInput {
            id: firstField
            objectName: tuple.namePrefix + "-1st"
            Layout.preferredWidth: 60
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            validator: tuple.selectedType === ZvTupleInput.Pixel ? pixelValidator : percentValidator
            onEditingFinished: tuple.setFirst(tuple.readField(text), tuple.selectedType)
        }
        ZvLabel {
            id: secondLabel
            text: "B"
            style: Styles.zv_body_1
            Layout.preferredWidth: 15
        }
        ZvTextInput {
            id: secondField
            objectName: tuple.namePrefix + "-2nd"
            Layout.preferredWidth: 60
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            validator: tuple.selectedType === ZvTupleInput.Pixel ? pixelValidator : percentValidator
            onEditingFinished: tuple.setSecond(tuple.readField(text), tuple.selectedType)
        }
        Item {
            objectName: "typeArea"
            Layout.minimumWidth: (tuple.allowTypeChange ? 70 : 20) * Styles.m
            Layout.fillHeight: true
            implicitWidth: Layout.minimumWidth
            ZvComboBox {
                id: selector
                objectName: "typeSelector"
                anchors.fill: parent
                visible: tuple.allowTypeChange
                enableEditing: false
                model: tuple.inputTypeModel
                textRole: "text"
                valueRole: "type"
                onActivated: tuple.selectedType = currentValue
            }
            ZvLabel {
                objectName: "typeLabel"
                anchors.verticalCenter: parent.verticalCenter
                visible: !tuple.allowTypeChange
                leftPadding: 5
                text: selector.currentText
            }
        }
        ZvButton {
            id: linkButton
            objectName: "linkButton"
            visible: tuple.showLinkButton
            checkable: true
            currentIcon: checked ? "qrc:/icons/linked.svg" : "qrc:/icons/unlinked.svg"
            iconBaseWidth: 12 * Styles.m
            iconBaseHeight: 12 * Styles.m
            Layout.preferredWidth: height
        }
    }
}
