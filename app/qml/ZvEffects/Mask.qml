import QtQuick
import Qt5Compat.GraphicalEffects

// The source shown only where the mask source is opaque.
Item {
    property Item source
    property Item maskSource

    OpacityMask {
        anchors.fill: parent
        visible: GraphicsInfo.api !== GraphicsInfo.Software
        source: parent.source
        maskSource: parent.maskSource
    }
}
