import QtQuick

// The background of every QML scene inside a widget window; dims with the application's
// overlay while the root-context flag isOverlayVisible is set, and then takes all input.
Rectangle {
    color: Colors.slate_grey_900

    Rectangle {
        objectName: "overlay"
        anchors.fill: parent
        z: 1000
        color: Colors.overlay
        visible: typeof isOverlayVisible !== "undefined" && isOverlayVisible

        // Swallows the pointer and the keys while shown.
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: wheel => wheel.accepted = true
        }
        Keys.onPressed: event => event.accepted = true
        focus: visible
    }
}
