import QtQuick
import QtQuick.Controls

// A thin rule between groups of menu entries.
MenuSeparator {
    topPadding: 8
    bottomPadding: 8
    contentItem: Rectangle {
        implicitHeight: 1
        color: Colors.zv_white_16
    }
}
