import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vey
import Vey.Utils
import Vey.Models

// The still-image page of the import dialog: the images' names and one duration for all of
// them, a typed one or an infinite one.
Item {
    id: page

    property var imagesModel: null
    readonly property int imageCount: internal.imageCount
    // Positive infinity stands for an infinite duration.
    readonly property real durationSeconds: internal.durationSeconds

    readonly property real multiplier: fontSizes.fontMultiplier

    QtObject {
        id: internal
        property int imageCount: 0
        property real durationSeconds: 10.0
        // The last duration the field accepted; the manual choice stands for it.
        property real typedSeconds: 10.0
        // Set while the dialog puts back the results it was opened with, which carry their
        // own durations.
        property bool restoring: false
    }

    ListModel { id: names }

    function rebuild() {
        var rows = imagesModel ? imagesModel.rowCount() : 0
        console.debug("Rebuilding path model from " + rows + " still image(s)")
        names.clear()
        for (var row = 0; row < rows; ++row)
            names.append({ name: String(imagesModel.data(imagesModel.index(row, 0), StillImageModel.NameRole)),
                           fileSize: "0 t", modified: "yyyy:mm:dd" })
        internal.imageCount = names.count
        if (!internal.restoring)
            writeDurationToAll(internal.durationSeconds)
    }

    function writeDurationToAll(seconds) {
        if (internal.imageCount <= 0 || !imagesModel)
            return
        console.debug("Saving duration " + seconds + " s to " + internal.imageCount + " still image(s)")
        for (var row = 0; row < imagesModel.rowCount(); ++row)
            imagesModel.setData(imagesModel.index(row, 0), seconds, StillImageModel.DurationSecondsRole)
    }

    function setDuration(seconds) {
        internal.durationSeconds = seconds
        writeDurationToAll(seconds)
    }

    // Gives the model results back without the page's duration written over them.
    function restore(results) {
        if (!imagesModel)
            return
        internal.restoring = true
        imagesModel.imageResults = results
        internal.restoring = false
    }

    // Only a duration the field accepts counts: a typed 0 or an empty field would otherwise
    // read as an infinite duration.
    function takeTypedDuration() {
        if (durationInput.inputField.acceptableInput)
            internal.typedSeconds = Number(durationInput.text.replace(",", "."))
        setDuration(internal.typedSeconds)
    }

    onImagesModelChanged: rebuild()
    Connections {
        target: page.imagesModel ? page.imagesModel : null
        function onModelReset() { page.rebuild() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Styles.geometry.frame.spacing

        MediaFileListView {
            objectName: "stillImageList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentModel: names
        }

        ButtonGroup { id: durationGroup }
        ZvRadioButton {
            id: infiniteRadio
            objectName: "infiniteDurationRadioButton"
            text: qsTr("Infinite")
            ButtonGroup.group: durationGroup
            onCheckedChanged: if (checked) page.setDuration(Infinity)
        }
        RowLayout {
            ZvRadioButton {
                id: manualRadio
                objectName: "manualDurationRadioButton"
                checked: true
                ButtonGroup.group: durationGroup
                onCheckedChanged: if (checked) page.takeTypedDuration()
            }
            ZvTextInput {
                id: durationInput
                objectName: "stillImageDurationInput"
                Layout.preferredWidth: 100
                text: "10"
                enabled: manualRadio.checked
                inputMethodHints: Qt.ImhDigitsOnly
                validator: StillImageDurationValidator {}
                invalid: !inputField.acceptableInput
                onTextEdited: if (inputField.acceptableInput) page.takeTypedDuration()
            }
            ZvLabel { text: qsTr("s") }
        }
    }
}
