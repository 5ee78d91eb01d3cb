import QtQuick
import Qt5Compat.GraphicalEffects

// Paints the source wholly in the colour, keeping its alpha. Shader effects draw nothing under
// the software scene graph, so the tint then stays off (icons tint through the image provider).
Item {
    property Item source
    property color color: "white"

    ColorOverlay {
        anchors.fill: parent
        visible: GraphicsInfo.api !== GraphicsInfo.Software
        source: parent.source
        // Wholly in the colour, its alpha as the opacity.
        color: Qt.rgba(parent.color.r, parent.color.g, parent.color.b, 1)
        opacity: parent.color.a
    }
}
