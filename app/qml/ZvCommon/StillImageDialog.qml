import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vey
import Vey.Utils
import Vey.Models

// One duration for a list of still images: new ones of a drop, or slots that exist already.
// Its user sets the title and the buttons for each use.
ZvDialog {
    id: dialog

    // Rows with a "name" role, rowCount() and get(row).
    property var contentModel: null
    readonly property real durationSeconds: internal.durationSeconds
    readonly property bool hasInfiniteDuration: internal.hasInfiniteDuration

    readonly property real multiplier: fontSizes.fontMultiplier

    QtObject {
        id: internal
        property real durationSeconds: 10.0
        property bool hasInfiniteDuration: false
    }

    // Takes the duration of the first row (10 s without rows).
    function loadFromModel() {
        var seconds = 10.0
        var infinite = false
        if (contentModel && contentModel.rowCount() > 0) {
            var first = contentModel.get(0)
            if (first.durationSeconds !== undefined)
                seconds = Number(first.durationSeconds)
            infinite = first.hasInfiniteDuration === true
            // A duration without an end of its own stands for the infinite choice.
            if (!isFinite(seconds) || !(seconds > 0)) {
                infinite = infinite || seconds === Infinity
                seconds = 10.0
            }
        }
        internal.durationSeconds = seconds
        internal.hasInfiniteDuration = infinite
        durationInput.text = String(seconds)
        if (infinite)
            infiniteRadio.checked = true
        else
            manualRadio.checked = true
    }

    // Only a duration the field accepts counts; otherwise the last one stays.
    function takeTypedDuration() {
        if (durationInput.inputField.acceptableInput)
            internal.durationSeconds = Number(durationInput.text.replace(",", "."))
    }

    width: 450 * multiplier
    height: 450 * multiplier
    buttonModel: [
        { text: qsTr("Cancel"), colorGroup: Tessarine.RedColorGroup, accept: false },
        { text: qsTr("Change"), colorGroup: Tessarine.GreenColorGroup, accept: true }
    ]

    Component.onCompleted: loadFromModel()
    onContentModelChanged: loadFromModel()
    Connections {
        target: dialog.contentModel ? dialog.contentModel : null
        ignoreUnknownSignals: true
        function onCountChanged() { dialog.loadFromModel() }
        function onModelReset() { dialog.loadFromModel() }
        function onRowsInserted() { dialog.loadFromModel() }
        function onRowsRemoved() { dialog.loadFromModel() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Styles.geometry.frame.spacing

        ZvLabel { text: qsTr("Change entry") }
        MediaFileListView {
            objectName: "stillImageList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentModel: dialog.contentModel
        }
        ZvLabel { text: qsTr("duration to") }

        ButtonGroup { id: durationGroup }
        ZvRadioButton {
            id: infiniteRadio
            objectName: "infiniteDurationRadioButton"
            text: qsTr("Infinite")
            ButtonGroup.group: durationGroup
            onCheckedChanged: {
                if (!checked)
                    return
                internal.hasInfiniteDuration = true
                dialog.takeTypedDuration()
            }
        }
        RowLayout {
            ZvRadioButton {
                id: manualRadio
                objectName: "manualDurationRadioButton"
                checked: true
                ButtonGroup.group: durationGroup
                onCheckedChanged: {
                    if (!checked)
                        return
                    internal.hasInfiniteDuration = false
                    dialog.takeTypedDuration()
                }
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
                onTextEdited: if (manualRadio.checked) dialog.takeTypedDuration()
            }
            ZvLabel { text: qsTr("s") }
        }
    }
}
