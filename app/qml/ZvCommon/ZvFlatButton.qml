import QtQuick

// A button without a background until hovered.
ZvButton {
    flat: true
    colorGroup: FlatButtonColorGroup {}
}
