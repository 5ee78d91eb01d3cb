import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A panel of a split view that collapses to a narrow strip under its header.
ZvFrame {
    id: frame

    property bool showShrinkButton: true
    property alias isMinimized: header.isMinimized
    property int minWidth: 100
    property alias name: header.name
    property alias collapseLeft: header.collapseLeft
    default property alias contentComponent: content.data

    signal collapseChanged(bool isCollapsed)

    SplitView.maximumWidth: isMinimized ? header.minWidth : 10000
    SplitView.minimumWidth: isMinimized ? header.minWidth : minWidth

    // Announced on the next turn of the event loop, once the state has changed.
    onIsMinimizedChanged: Qt.callLater(function() { frame.collapseChanged(frame.isMinimized) })

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Styles.geometry.frame.padding
        spacing: Styles.geometry.frame.padding

        ShrinkableFrameHeader {
            id: header
            color: "transparent"
            showShrinkButton: frame.showShrinkButton
            Layout.fillWidth: true
            Layout.fillHeight: isMinimized
        }
        Item {
            id: content
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !frame.isMinimized
        }
    }

    states: State {
        name: "minimized"
        when: frame.isMinimized
        PropertyChanges { target: frame; width: header.minWidth }
    }
}
