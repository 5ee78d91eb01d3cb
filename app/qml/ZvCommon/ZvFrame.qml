import QtQuick

// The panel background of the QML views.
Rectangle {
    color: Colors.zv_white_4
    radius: Styles.geometry.frame.radius
}
