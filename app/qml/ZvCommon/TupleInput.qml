import QtQuick
import QtQuick.Layouts

// Two values edited side by side with a reset button at the right.
Item {
    id: tupleInput

    property alias firstText: tuple.firstText
    property alias secondText: tuple.secondText
    property alias firstInput: tuple.firstInput
    property alias secondInput: tuple.secondInput
    property alias inputType: tuple.inputType
    property alias firstPixelBaseValue: tuple.firstPixelBaseValue
    property alias secondPixelBaseValue: tuple.secondPixelBaseValue
    property alias selectedType: tuple.selectedType
    property alias showLinkButton: tuple.showLinkButton
    property alias allowTypeChange: tuple.allowTypeChange
    readonly property alias firstOutput: tuple.firstOutput
    readonly property alias secondOutput: tuple.secondOutput
    readonly property alias isLinked: tuple.isLinked
    property bool showResetButton: true

    signal resetRequested()

    function applyValues(first, second) {
        tuple.applyValues(first, second)
    }

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: Styles.geometry.frame.spacing

        ZvTupleInput {
            id: tuple
            objectName: tupleInput.objectName !== "" ? tupleInput.objectName + "-tuple" : "tuple"
            Layout.fillWidth: true
        }
        ZvButton {
            objectName: tupleInput.objectName !== "" ? tupleInput.objectName + "-reset-button" : "tuple-reset-button"
            visible: tupleInput.showResetButton
            currentIcon: "qrc:/icons/reset.svg"
            iconBaseWidth: 12
            iconBaseHeight: 12
            Layout.preferredWidth: height
            onClicked: tupleInput.resetRequested()
        }
    }
}
