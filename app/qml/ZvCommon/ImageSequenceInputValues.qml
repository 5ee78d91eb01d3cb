import QtQuick
import QtQuick.Layouts

// The name and frame rate of an image sequence. Edits are passed on as typed; a frame rate
// only once its field accepts it.
GridLayout {
    id: inputs

    property string sequenceName: ""
    property real fps: 0
    // The common name may stay empty (each sequence keeps its own); a sequence's may not.
    property bool allowEmptyName: false

    signal inputNameChanged(string newName)
    signal inputFpsChanged(string newFps)

    // Shows the values, also where they equal the last ones shown; a field being typed into
    // keeps the operator's text.
    function showValues(name, rate) {
        sequenceName = name
        fps = rate
        if (!nameInput.isEditing)
            nameInput.text = name
        if (!fpsInput.isEditing)
            fpsInput.text = String(rate)
    }

    columns: 2
    columnSpacing: 20
    onSequenceNameChanged: if (!nameInput.isEditing) nameInput.text = sequenceName
    onFpsChanged: if (!fpsInput.isEditing) fpsInput.text = String(fps)

    ZvLabel { text: qsTr("New image sequence name:") }
    ZvTextInput {
        id: nameInput
        objectName: "sequenceNameInput"
        Layout.fillWidth: true
        invalid: !inputs.allowEmptyName && text === ""
        onTextEdited: inputs.inputNameChanged(text)
    }
    ZvLabel { text: qsTr("Set image sequence FPS:") }
    ZvTextInput {
        id: fpsInput
        objectName: "sequenceFpsInput"
        Layout.fillWidth: true
        inputMethodHints: Qt.ImhDigitsOnly
        validator: IntValidator { bottom: 1; top: 999 }
        invalid: !inputField.acceptableInput
        onTextEdited: if (inputField.acceptableInput) inputs.inputFpsChanged(text)
    }
}
