import QtQuick
import QtQuick.Layouts

// An adjustment row: the slider bar, the value as a number and a reset button. The row never
// writes `value` itself: it proposes values with applyValue() and the owner writes back the
// value it accepts.
Item {
    id: slider

    property int precision: 2
    property alias from: bar.from
    property alias to: bar.to
    property alias position: bar.position
    property alias showNeutralMarker: bar.showNeutralMarker
    property alias neutral: bar.neutral
    property real value: neutral
    property bool showResetButton: true
    property bool showTextInput: true
    property real stepSize: 1 / Math.pow(10, precision)
    readonly property alias neutralRelative: bar.neutralRelative

    signal applyValue(real value)

    function reset() {
        applyValue(neutral)
    }

    // Alt steps a hundred times, Shift ten times the plain step.
    property int stepFactor: 1
    function readStepFactor(modifiers) {
        stepFactor = (modifiers & Qt.AltModifier) ? 100 : (modifiers & Qt.ShiftModifier) ? 10 : 1
    }

    // The parts' names for locators: the plain names unless the row was named otherwise.
    readonly property string namePrefix: objectName === "" || objectName === "slider-item" ? "" : objectName + "-"

    objectName: "slider-item"
    implicitHeight: row.implicitHeight
    implicitWidth: row.implicitWidth

    // An owner's write-back must not fight the user's drag.
    onValueChanged: if (!bar.pressed) bar.value = value
    Component.onCompleted: bar.value = value

    RowLayout {
        id: row
        anchors.fill: parent

        ZvSliderBar {
            id: bar
            objectName: slider.namePrefix === "" ? "slider-bar" : slider.namePrefix + "bar"
            Layout.fillWidth: true
            stepSize: slider.stepSize * slider.stepFactor
            onValueChanged: slider.applyValue(value)
            onPressedChanged: if (!pressed) slider.applyValue(value)
            Keys.onPressed: (event) => { slider.readStepFactor(event.modifiers); event.accepted = false }
            Keys.onReleased: (event) => { slider.readStepFactor(event.modifiers); event.accepted = false }
        }
        ZvTextInput {
            id: field
            objectName: slider.namePrefix === "" ? "slider-text" : slider.namePrefix + "text"
            visible: slider.showTextInput
            Layout.preferredWidth: 60 * Styles.m
            clip: true
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            validator: DoubleValidator {
                notation: DoubleValidator.StandardNotation
                decimals: slider.precision
                bottom: Math.min(slider.from, slider.to)
                top: Math.max(slider.from, slider.to)
                locale: Qt.locale().name
            }
            text: Number(slider.value).toLocaleString(Qt.locale(), "f", slider.precision)
            onEditingFinished: slider.applyValue(Number.fromLocaleString(Qt.locale(), text))
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Up) {
                    slider.readStepFactor(event.modifiers)
                    bar.increase()
                    event.accepted = true
                } else if (event.key === Qt.Key_Down) {
                    slider.readStepFactor(event.modifiers)
                    bar.decrease()
                    event.accepted = true
                }
            }
        }
        ZvButton {
            id: resetButton
            objectName: slider.namePrefix === "" ? "reset-button" : slider.namePrefix + "reset-button"
            visible: slider.showResetButton
            currentIcon: "qrc:/icons/reset.svg"
            iconBaseWidth: 12 * Styles.m
            iconBaseHeight: 12 * Styles.m
            Layout.preferredWidth: height
            onClicked: slider.reset()
        }
    }
}
