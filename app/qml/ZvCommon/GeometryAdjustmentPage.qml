import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vey.Utils
import Vey.Models

// Where a slot's picture goes: fit mode, alignment, position in pixels of the slot's
// resolution, scale in percent, rotation and flips. Each control shows the stored value and
// writes only what the operator applied; without a slot the page is disabled and neutral.
Item {
    id: page

    // The slot's GeometryAdjustment, or null.
    property var geometry: null
    readonly property bool modified: geometry ? geometry.isModified : false

    readonly property var fitModes: [
        { text: qsTr("Fit"), value: GeometryAdjustment.Fit, icon: "qrc:/icons/fit-mode-fit.svg" },
        { text: qsTr("Cover"), value: GeometryAdjustment.Cover, icon: "qrc:/icons/fit-mode-cover.svg" },
        { text: qsTr("Stretch"), value: GeometryAdjustment.Stretch, icon: "qrc:/icons/fit-mode-fill.svg" },
        { text: qsTr("Native"), value: GeometryAdjustment.Native, icon: "qrc:/icons/fit-mode-native.svg" }
    ]
    readonly property var alignments: [
        { text: qsTr("Center"), value: GeometryAdjustment.Center, icon: "qrc:/icons/scale-centered.svg" },
        { text: qsTr("Center Left"), value: GeometryAdjustment.CenterLeft, icon: "qrc:/icons/align-center-left.svg" },
        { text: qsTr("Center Right"), value: GeometryAdjustment.CenterRight, icon: "qrc:/icons/align-center-right.svg" },
        { text: qsTr("Center Top"), value: GeometryAdjustment.CenterTop, icon: "qrc:/icons/align-center-top.svg" },
        { text: qsTr("Center Bottom"), value: GeometryAdjustment.CenterBottom, icon: "qrc:/icons/align-center-bottom.svg" },
        { text: qsTr("Top Left"), value: GeometryAdjustment.TopLeft, icon: "qrc:/icons/scale-topleft.svg" },
        { text: qsTr("Top Right"), value: GeometryAdjustment.TopRight, icon: "qrc:/icons/scale-topright.svg" },
        { text: qsTr("Bottom Left"), value: GeometryAdjustment.BottomLeft, icon: "qrc:/icons/scale-bottomleft.svg" },
        { text: qsTr("Bottom Right"), value: GeometryAdjustment.BottomRight, icon: "qrc:/icons/scale-bottomright.svg" }
    ]

    readonly property int fitMode: geometry ? geometry.fitMode : GeometryAdjustment.Fit
    readonly property int alignment: geometry ? geometry.alignment : GeometryAdjustment.Center
    readonly property real positionX: geometry ? geometry.transform.x : 0
    readonly property real positionY: geometry ? geometry.transform.y : 0
    readonly property real scaleX: geometry ? geometry.scale.x : 1
    readonly property real scaleY: geometry ? geometry.scale.y : 1
    readonly property real rotation: geometry ? geometry.rotation : 0
    readonly property bool flipX: geometry ? geometry.flipX : false
    readonly property bool flipY: geometry ? geometry.flipY : false

    function indexOfValue(items, value) {
        for (let i = 0; i < items.length; ++i)
            if (items[i].value === value)
                return i
        return -1
    }

    // Writers that send nothing for a value the slot already holds.
    function writeFitMode(value) { if (geometry && geometry.fitMode !== value) geometry.fitMode = value }
    function writeAlignment(value) { if (geometry && geometry.alignment !== value) geometry.alignment = value }
    function writePositionX(value) { if (geometry && isFinite(value) && geometry.transform.x !== value) geometry.transform.x = value }
    function writePositionY(value) { if (geometry && isFinite(value) && geometry.transform.y !== value) geometry.transform.y = value }
    function writeScaleX(percent) { if (geometry && isFinite(percent) && Math.abs(geometry.scale.x * 100 - percent) > 1e-9) geometry.scale.x = percent / 100 }
    function writeScaleY(percent) { if (geometry && isFinite(percent) && Math.abs(geometry.scale.y * 100 - percent) > 1e-9) geometry.scale.y = percent / 100 }
    function writeRotation(value) { if (geometry && geometry.rotation !== value) geometry.rotation = value }
    function writeFlipX(value) { if (geometry && geometry.flipX !== value) geometry.flipX = value }
    function writeFlipY(value) { if (geometry && geometry.flipY !== value) geometry.flipY = value }

    // The tuples' outputs follow their inputs as well as the operator: they are compared with
    // the slot once every binding has settled, so that a slot shown in place of another never
    // gets the other's values.
    function commitPosition() {
        writePositionX(positionInput.firstOutput)
        writePositionY(positionInput.secondOutput)
    }
    function commitScale() {
        writeScaleX(scaleInput.firstOutput)
        writeScaleY(scaleInput.secondOutput)
    }

    function resetAll() {
        writeFitMode(GeometryAdjustment.Fit)
        writeAlignment(GeometryAdjustment.Center)
        positionInput.applyValues(0, 0)
        scaleInput.applyValues(100, 100)
        writeRotation(0)
        writeFlipX(false)
        writeFlipY(false)
    }

    enabled: geometry !== null

    GridLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: Styles.geometry.adjustments.leftMargin * Styles.m
        columns: 2
        columnSpacing: Styles.geometry.frame.spacing * 2
        rowSpacing: Styles.geometry.frame.spacing

        ZvLabel {
            text: qsTr("Fit mode")
            ToolTip.text: qsTr("Fit media to the view")
        }
        ZvComboBox {
            objectName: "geometry-adjustment-fit-mode"
            Layout.preferredWidth: 160 * Styles.m
            model: page.fitModes
            textRole: "text"
            valueRole: "value"
            iconRole: "icon"
            currentIndex: page.indexOfValue(page.fitModes, page.fitMode)
            onActivated: (index) => page.writeFitMode(page.fitModes[index].value)
        }

        ZvLabel {
            text: qsTr("Align")
            ToolTip.text: qsTr("Align media within the view")
        }
        ZvComboBox {
            objectName: "geometry-adjustment-alignment"
            Layout.preferredWidth: 160 * Styles.m
            model: page.alignments
            textRole: "text"
            valueRole: "value"
            iconRole: "icon"
            currentIndex: page.indexOfValue(page.alignments, page.alignment)
            onActivated: (index) => page.writeAlignment(page.alignments[index].value)
        }

        ZvLabel {
            text: qsTr("Position")
            ToolTip.text: qsTr("Adjust media position")
        }
        TupleInput {
            id: positionInput
            objectName: "position-adjustment"
            firstText: "X"
            secondText: "Y"
            inputType: ZvTupleInput.Pixel
            selectedType: ZvTupleInput.Pixel
            allowTypeChange: false
            showLinkButton: false
            firstPixelBaseValue: page.geometry ? page.geometry.resolution.x : 0
            secondPixelBaseValue: page.geometry ? page.geometry.resolution.y : 0
            firstInput: page.positionX
            secondInput: page.positionY
            onFirstOutputChanged: Qt.callLater(page.commitPosition)
            onSecondOutputChanged: Qt.callLater(page.commitPosition)
            onResetRequested: applyValues(0, 0)
        }

        ZvLabel {
            text: qsTr("Scale")
        }
        TupleInput {
            id: scaleInput
            objectName: "scale-adjustment"
            firstText: "W"
            secondText: "H"
            inputType: ZvTupleInput.Percentage
            selectedType: ZvTupleInput.Percentage
            allowTypeChange: false
            firstPixelBaseValue: page.geometry ? page.geometry.resolution.x : 0
            secondPixelBaseValue: page.geometry ? page.geometry.resolution.y : 0
            firstInput: page.scaleX * 100
            secondInput: page.scaleY * 100
            onFirstOutputChanged: Qt.callLater(page.commitScale)
            onSecondOutputChanged: Qt.callLater(page.commitScale)
            onResetRequested: applyValues(100, 100)
        }

        ZvLabel {
            text: qsTr("Rotation")
        }
        ZvSlider {
            objectName: "rotationSlider"
            Layout.fillWidth: true
            from: -180
            to: 180
            precision: 0
            neutral: 0
            value: Math.max(-180, Math.min(180, Math.round(page.rotation)))
            onApplyValue: (proposed) => {
                if (Math.abs(proposed - value) < 1e-9)
                    return
                page.writeRotation(proposed)
            }
        }

        ZvLabel {
            text: qsTr("Flip")
        }
        RowLayout {
            spacing: Styles.geometry.frame.spacing
            ZvButton {
                objectName: "horizontalFlipButton"
                checkable: true
                checked: page.flipX
                currentIcon: "qrc:/icons/flip_vertical.svg"
                iconRotation: 90
                onClicked: {
                    page.writeFlipX(!page.flipX)
                    checked = Qt.binding(function() { return page.flipX })
                }
            }
            ZvButton {
                objectName: "verticalFlipButton"
                checkable: true
                checked: page.flipY
                currentIcon: "qrc:/icons/flip_vertical.svg"
                onClicked: {
                    page.writeFlipY(!page.flipY)
                    checked = Qt.binding(function() { return page.flipY })
                }
            }
            ZvButton {
                objectName: "resetFlipButton"
                currentIcon: "qrc:/icons/reset.svg"
                onClicked: {
                    page.writeFlipX(false)
                    page.writeFlipY(false)
                }
            }
        }
    }
}
