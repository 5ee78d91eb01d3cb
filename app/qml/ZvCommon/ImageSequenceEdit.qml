import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vey
import Vey.Utils
import Vey.Models

// The image-sequence page of the import dialog: common settings for every sequence, or each
// sequence on its own, kept as a new sequence or stored as single images in slots.
Item {
    id: page

    property var sequenceModel: null
    // Empty keeps every sequence's own name (its folder's).
    property string nameForAllSequences: ""
    property real fpsForAllSequences: 0
    // The common rate replaces the sequences' own only once the operator has entered one.
    readonly property bool fpsForAllSet: internal.fpsForAllSet
    readonly property bool useForAll: applyToAllRadio.enabled && applyToAllRadio.checked
    readonly property int sequenceCount: internal.sequenceCount

    readonly property real multiplier: fontSizes.fontMultiplier

    QtObject {
        id: internal
        property int sequenceCount: 0
        property bool fpsForAllSet: false
        property int shownRow: -1
        property int shownFrameCount: 0
        property int shownStillImageCount: 0
        property string shownDuration: ""
    }

    function cell(row) { return sequenceModel.index(row, 0) }

    // The fields accept at most tenths and "," for the decimal point.
    function durationFromText(text) { return Number(text.replace(",", ".")) }

    // Writes the common values to every sequence: an empty name or no rate leaves them as they
    // are.
    function saveToAll(name, fps) {
        if (!sequenceModel)
            return
        for (var row = 0; row < sequenceModel.rowCount(); ++row) {
            if (fps > 0)
                sequenceModel.setData(cell(row), fps, ImageSequenceModel.FpsRole)
            if (name !== "")
                sequenceModel.setData(cell(row), name, ImageSequenceModel.NameRole)
        }
    }

    function loadFromModel() {
        internal.fpsForAllSet = false
        nameForAllSequences = ""
        var rows = sequenceModel ? sequenceModel.rowCount() : 0
        internal.sequenceCount = rows
        if (rows > 0) {
            sequenceBox.currentIndex = 0
            showRow(0)
            fpsForAllSequences = sequenceModel.data(cell(0), ImageSequenceModel.FpsRole)
        } else {
            internal.shownRow = -1
            fpsForAllSequences = 20
            stillDurationInput.text = "10"
        }
        commonValues.showValues(nameForAllSequences, fpsForAllSequences)
    }

    function showRow(row) {
        if (!sequenceModel || row < 0 || row >= internal.sequenceCount) {
            console.warn("Invalid row " + row + " given while reading still image model values")
            return
        }
        var index = cell(row)
        internal.shownRow = row
        internal.shownFrameCount = sequenceModel.data(index, ImageSequenceModel.FrameCountRole)
        internal.shownStillImageCount = sequenceModel.data(index, ImageSequenceModel.StillImageCountRole)
        internal.shownDuration = sequenceModel.data(index, ImageSequenceModel.DurationStringRole)
        rowValues.showValues(sequenceModel.data(index, ImageSequenceModel.NameRole),
                             sequenceModel.data(index, ImageSequenceModel.FpsRole))
        var type = sequenceModel.data(index, ImageSequenceModel.ImageTypeRole)
        createSequenceRadio.checked = type === Images.ImageSequence
        assignStillImagesRadio.checked = type === Images.StillImage
        if (!stillDurationInput.isEditing)
            stillDurationInput.text = String(sequenceModel.data(index, ImageSequenceModel.StillImageDurationRole))
    }

    function writeToShownRow(value, role, what) {
        var row = internal.shownRow
        if (!sequenceModel || row < 0)
            return
        console.debug(what + " to row " + row)
        sequenceModel.setData(cell(row), value, role)
    }

    onSequenceModelChanged: loadFromModel()
    Connections {
        target: page.sequenceModel ? page.sequenceModel : null
        function onModelReset() { page.loadFromModel() }
        function onDataChanged() {
            if (internal.sequenceCount > 0)
                page.showRow(sequenceBox.currentIndex)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Styles.geometry.frame.spacing

        ZvLabel {
            objectName: "sequenceCountLabel"
            Layout.margins: 10
            text: qsTr("%1 sequence(s) detected.").arg(page.sequenceCount)
        }

        ButtonGroup { id: settingsGroup }
        ZvRadioButton {
            id: applyToAllRadio
            objectName: "applyToAllRadioButton"
            text: qsTr("Apply the same settings to all")
            checked: true
            enabled: page.sequenceCount > 0
            ButtonGroup.group: settingsGroup
        }
        ImageSequenceInputValues {
            id: commonValues
            objectName: "commonSequenceValues"
            Layout.fillWidth: true
            Layout.leftMargin: 40 * page.multiplier
            allowEmptyName: true
            enabled: applyToAllRadio.checked
            onInputNameChanged: newName => page.nameForAllSequences = newName
            onInputFpsChanged: newFps => {
                page.fpsForAllSequences = Number(newFps)
                internal.fpsForAllSet = true
            }
        }

        ZvRadioButton {
            id: individuallyRadio
            objectName: "applyIndividuallyRadioButton"
            text: qsTr("Set up sequences individually")
            ButtonGroup.group: settingsGroup
        }
        ColumnLayout {
            objectName: "individualSettings"
            Layout.fillWidth: true
            Layout.leftMargin: 40 * page.multiplier
            enabled: individuallyRadio.checked
            spacing: Styles.geometry.frame.spacing

            RowLayout {
                Layout.fillWidth: true
                ZvLabel { text: qsTr("Sequence:") }
                ZvComboBox {
                    id: sequenceBox
                    objectName: "sequenceBox"
                    Layout.fillWidth: true
                    model: page.sequenceModel
                    textRole: "name"
                    editable: false
                    onActivated: index => page.showRow(index)
                }
                ZvFlatButton {
                    objectName: "previousSequenceButton"
                    currentIcon: "qrc:/icons/arrow_right.svg"
                    iconRotation: 180
                    Layout.preferredWidth: 15 * page.multiplier
                    enabled: sequenceBox.currentIndex > 0 && sequenceBox.count > 1
                    onClicked: {
                        sequenceBox.currentIndex = sequenceBox.currentIndex - 1
                        page.showRow(sequenceBox.currentIndex)
                    }
                }
                ZvFlatButton {
                    objectName: "nextSequenceButton"
                    currentIcon: "qrc:/icons/arrow_right.svg"
                    Layout.preferredWidth: 15 * page.multiplier
                    enabled: sequenceBox.currentIndex < page.sequenceCount - 1 && sequenceBox.count > 1
                    onClicked: {
                        sequenceBox.currentIndex = sequenceBox.currentIndex + 1
                        page.showRow(sequenceBox.currentIndex)
                    }
                }
            }

            ButtonGroup { id: typeGroup }
            ZvRadioButton {
                id: createSequenceRadio
                objectName: "createSequenceRadioButton"
                text: qsTr("Create new image sequences")
                ButtonGroup.group: typeGroup
                onToggled: if (checked) page.writeToShownRow(Images.ImageSequence, ImageSequenceModel.ImageTypeRole,
                                                             "Saving image type " + Images.ImageSequence)
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 40 * page.multiplier
                enabled: createSequenceRadio.checked
                ImageSequenceInputValues {
                    id: rowValues
                    objectName: "individualSequenceValues"
                    Layout.fillWidth: true
                    onInputNameChanged: newName => {
                        // A sequence keeps its last name while the field is empty.
                        if (newName !== "")
                            page.writeToShownRow(newName, ImageSequenceModel.NameRole, "Saving name \"" + newName + "\"")
                    }
                    onInputFpsChanged: newFps => page.writeToShownRow(Number(newFps), ImageSequenceModel.FpsRole,
                                                                      "Saving FPS " + newFps)
                }
                ZvLabel {
                    objectName: "frameCountLabel"
                    text: qsTr("Images: %1").arg(internal.shownFrameCount)
                }
                ZvLabel {
                    objectName: "playbackTimeLabel"
                    text: qsTr("Sequence playback time: %1").arg(internal.shownDuration)
                }
            }

            ZvRadioButton {
                id: assignStillImagesRadio
                objectName: "assignStillImagesRadioButton"
                text: qsTr("Assign %1 images to collection slots").arg(internal.shownStillImageCount)
                enabled: internal.shownStillImageCount > 0
                ButtonGroup.group: typeGroup
                onToggled: if (checked) page.writeToShownRow(Images.StillImage, ImageSequenceModel.ImageTypeRole,
                                                             "Saving image type " + Images.StillImage)
            }
            RowLayout {
                Layout.leftMargin: 40 * page.multiplier
                enabled: assignStillImagesRadio.checked
                ZvLabel { text: qsTr("Set image duration:") }
                ZvTextInput {
                    id: stillDurationInput
                    objectName: "sequenceStillImageDurationInput"
                    Layout.preferredWidth: 100 * page.multiplier
                    inputMethodHints: Qt.ImhDigitsOnly
                    validator: StillImageDurationValidator {}
                    invalid: !inputField.acceptableInput
                    // Only a duration the field accepts reaches the images: a typed 0 or an
                    // empty field would otherwise read as an infinite one.
                    onTextEdited: {
                        if (!inputField.acceptableInput)
                            return
                        var seconds = page.durationFromText(text)
                        page.writeToShownRow(seconds, ImageSequenceModel.StillImageDurationRole,
                                             "Saving still image duration " + seconds)
                    }
                }
                ZvLabel { text: qsTr("s") }
            }
        }
        Item { Layout.fillHeight: true }
    }
}
