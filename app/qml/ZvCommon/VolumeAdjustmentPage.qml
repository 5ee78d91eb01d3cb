import QtQuick
import QtQuick.Layouts
import Vey.Utils

// A slot's sound: its level in decibels and its mute. Without a slot the page is disabled and
// shows 0 dB, not muted.
Item {
    id: page

    // The slot's VolumeAdjustment, or null.
    property var volume: null
    readonly property bool modified: volume ? volume.isModified : false
    readonly property real level: volume ? volume.volumeLevel : 0
    readonly property bool muted: volume ? volume.isMuted : false

    // "+5 dB", "0 dB", "-12 dB": whole decibels, a plus only above 0.
    function levelText(value) {
        const rounded = Math.round(value)
        return qsTr("%1 dB").arg((rounded > 0 ? "+" : "") + rounded)
    }

    function resetAll() {
        if (!volume)
            return
        if (volume.volumeLevel !== 0)
            volume.volumeLevel = 0
        if (volume.isMuted)
            volume.isMuted = false
    }

    enabled: volume !== null

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: Styles.geometry.adjustments.leftMargin * Styles.m
        spacing: Styles.geometry.frame.spacing

        RowLayout {
            spacing: Styles.geometry.frame.spacing
            ZvLabel {
                text: qsTr("Adjust media volume")
            }
            ZvLabel {
                objectName: "volumeLevelText"
                text: page.levelText(page.level)
            }
        }
        ZvSlider {
            id: slider
            objectName: "volumeSlider"
            Layout.fillWidth: true
            from: -30
            to: 12
            precision: 0
            stepSize: 1
            neutral: 0
            showTextInput: false
            showResetButton: false
            // Within the bar's range: a level beyond it must not come back clamped as an edit.
            value: Math.max(from, Math.min(to, Math.round(page.level)))
            onApplyValue: (proposed) => {
                if (!page.volume || Math.abs(proposed - value) < 1e-9)
                    return
                page.volume.volumeLevel = proposed
            }
        }
        RowLayout {
            spacing: Styles.geometry.frame.spacing
            ZvLabel {
                text: qsTr("Mute")
            }
            ZvButton {
                objectName: "muteVolumeButton"
                checkable: true
                checked: page.muted
                buttonWidth: 32 * Styles.m
                buttonHeight: 32 * Styles.m
                iconBaseWidth: 16
                iconBaseHeight: 16
                currentIcon: page.muted ? "qrc:/icons/volume_muted.svg" : "qrc:/icons/volume.svg"
                onClicked: {
                    if (page.volume)
                        page.volume.isMuted = !page.muted
                    // The server's value decides, not the click.
                    checked = Qt.binding(function() { return page.muted })
                }
            }
        }
        Item {
            Layout.fillHeight: true
        }
    }
}
