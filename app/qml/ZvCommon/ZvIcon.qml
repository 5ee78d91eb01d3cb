import QtQuick
import ZvEffects

// A monochrome icon painted wholly in its tint colour. Icons of the application's resources
// are tinted by the "tintedicons" image provider, which draws alike under every scene graph
// back end; other sources go through the tint effect.
Item {
    id: icon

    property int baseWidth: 12
    property int baseHeight: 12
    readonly property alias hovered: hoverArea.containsMouse
    property alias toolTipEnabled: hoverArea.enabled
    property color color: Colors.zv_white_70
    property alias source: image.source
    property alias sourceSize: image.sourceSize
    property alias fillMode: image.fillMode

    readonly property real multiplier: typeof fontSizes !== "undefined" && fontSizes ? fontSizes.fontMultiplier : 1
    readonly property string resourcePath: {
        var text = String(image.source)
        if (text.startsWith("qrc:/"))
            return text.substring(5)
        if (text.startsWith(":/"))
            return text.substring(2)
        return ""
    }

    implicitWidth: image.implicitWidth
    implicitHeight: image.implicitHeight
    // Holds the source and its size; drawn only through the tint.
    Image {
        id: image
        anchors.centerIn: parent
        visible: false
        sourceSize: Qt.size(icon.baseWidth * icon.multiplier, icon.baseHeight * icon.multiplier)
    }
    Image {
        id: tinted
        anchors.centerIn: parent
        visible: icon.resourcePath !== ""
        sourceSize: image.sourceSize
        fillMode: image.fillMode
        opacity: icon.color.a
        source: visible ? "image://tintedicons/" + Qt.rgba(icon.color.r, icon.color.g, icon.color.b, 1).toString().substring(1)
                          + "/" + icon.resourcePath
                        : ""
    }
    // Made only for a source the provider cannot tint: an effect for every icon made each
    // list row that shows one dear to build.
    Loader {
        anchors.fill: image
        active: icon.resourcePath === "" && String(image.source) !== ""
        sourceComponent: Tint {
            source: image
            color: icon.color
        }
    }
    MouseArea {
        id: hoverArea
        anchors.fill: parent
        enabled: false
        hoverEnabled: enabled
        acceptedButtons: Qt.NoButton
    }
}
