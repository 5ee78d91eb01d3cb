import QtQuick
import QtQuick.Layouts

// A column that folds down to its toggle button: the button sits above the content, and the
// width slides between the folded and the content's width.
Item {
    id: shrinkable

    property bool minimized: false
    readonly property bool animating: widthAnimation.running
    readonly property real minimizedWidth: toggle.width + 2 * Styles.geometry.frame.margin
    // The content's width when shown; the content's own by default.
    property real contentWidth: content.childrenRect.width
    readonly property real expandedWidth: Math.max(minimizedWidth, contentWidth)
    default property alias contentData: content.data
    property alias toggleButton: toggle

    // The width slides through the implicit width, which layouts and plain parents follow.
    implicitWidth: minimized ? minimizedWidth : expandedWidth
    clip: true

    Behavior on implicitWidth {
        NumberAnimation {
            id: widthAnimation
            duration: 200
            easing.type: Easing.InOutQuad
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Styles.geometry.frame.spacing

        ZvFlatButton {
            id: toggle
            objectName: shrinkable.objectName !== "" ? shrinkable.objectName + "-toggle" : "shrinkable-toggle"
            currentIcon: "qrc:/icons/arrows_left.svg"
            // The arrow points the way the item will go.
            iconRotation: shrinkable.minimized ? 0 : 180
            Layout.alignment: Qt.AlignLeft
            Layout.leftMargin: Styles.geometry.frame.margin
            onClicked: shrinkable.minimized = !shrinkable.minimized
        }
        Item {
            id: content
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
