import QtQuick

// A separator between timecode segments; a click on its left half goes back a segment, on its
// right half forward.
ZvLabel {
    id: separator

    property bool editable: true

    signal advanceFocus()
    signal moveBackFocus()

    TapHandler {
        enabled: separator.editable
        onTapped: (point) => {
            if (point.position.x < separator.width / 2)
                separator.moveBackFocus()
            else
                separator.advanceFocus()
        }
    }
}
