import QtQuick
import QtQuick.Layouts
import Vey.Utils

// A slot's colour correction as sliders in the operator's units. Each slider shows the stored
// value mapped to its own scale and writes back only a value the operator applied, mapped to
// the stored scale; without a slot the page is disabled and shows neutral values.
Item {
    id: page

    // The slot's ColorAdjustment, or null.
    property var colors: null
    readonly property bool modified: colors ? colors.isModified : false

    // Shown value = stored * scale + offset; key names the stored value ("r", "g", "b" are the
    // components of rgb).
    readonly property var rows: [
        { label: qsTr("Brightness"), name: "brightnessSlider", key: "brightness", from: -100, to: 100, precision: 0, neutral: 0, scale: 100, offset: 0 },
        { label: qsTr("Contrast"), name: "contrastSlider", key: "contrast", from: -100, to: 100, precision: 0, neutral: 0, scale: 100, offset: -100 },
        { label: qsTr("Gamma"), name: "gammaSlider", key: "gamma", from: 0.5, to: 4.0, precision: 1, neutral: 1.0, scale: 1, offset: 0 },
        { label: qsTr("Saturation"), name: "saturationSlider", key: "saturation", from: -100, to: 100, precision: 0, neutral: 0, scale: 100, offset: -100 },
        { label: qsTr("Hue"), name: "hueSlider", key: "hue", from: -180, to: 180, precision: 0, neutral: 0, scale: 180, offset: 0 },
        { label: qsTr("Red component"), name: "redSlider", key: "r", from: -100, to: 100, precision: 0, neutral: 0, scale: 100, offset: 0 },
        { label: qsTr("Green component"), name: "greenSlider", key: "g", from: -100, to: 100, precision: 0, neutral: 0, scale: 100, offset: 0 },
        { label: qsTr("Blue component"), name: "blueSlider", key: "b", from: -100, to: 100, precision: 0, neutral: 0, scale: 100, offset: 0 }
    ]

    function stored(key) {
        switch (key) {
        case "r": return colors.rgb.r
        case "g": return colors.rgb.g
        case "b": return colors.rgb.b
        }
        return colors[key]
    }

    function write(key, value) {
        if (!colors)
            return
        switch (key) {
        case "r": colors.rgb.r = value; return
        case "g": colors.rgb.g = value; return
        case "b": colors.rgb.b = value; return
        }
        colors[key] = value
    }

    // Rounded to the slider's decimals and kept within its range, so that the bar's snapping
    // and clamping do not come back as an edit.
    function shown(row) {
        if (!colors)
            return row.neutral
        const factor = Math.pow(10, row.precision)
        const value = Math.round((stored(row.key) * row.scale + row.offset) * factor) / factor
        return Math.max(row.from, Math.min(row.to, value))
    }

    // Every value back to neutral; written directly, as a value that rounds to neutral on its
    // slider is not neutral yet.
    function resetAll() {
        if (!colors)
            return
        for (const row of rows) {
            const neutralStored = (row.neutral - row.offset) / row.scale
            if (stored(row.key) !== neutralStored)
                write(row.key, neutralStored)
        }
    }

    enabled: colors !== null

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: Styles.geometry.adjustments.leftMargin * Styles.m
        spacing: Styles.geometry.frame.spacing

        Repeater {
            id: sliders
            model: page.rows
            delegate: ColumnLayout {
                required property var modelData
                property alias slider: slider
                spacing: 0
                Layout.fillWidth: true

                ZvLabel {
                    text: modelData.label
                }
                ZvSlider {
                    id: slider
                    objectName: modelData.name
                    Layout.fillWidth: true
                    from: modelData.from
                    to: modelData.to
                    precision: modelData.precision
                    neutral: modelData.neutral
                    value: page.shown(modelData)
                    onApplyValue: (proposed) => {
                        // The bar echoes every value written to it: only a new one is the
                        // operator's.
                        if (!page.colors || Math.abs(proposed - value) < 1e-9)
                            return
                        page.write(modelData.key, (proposed - modelData.offset) / modelData.scale)
                    }
                }
            }
        }
        Item {
            Layout.fillHeight: true
        }
    }
}
