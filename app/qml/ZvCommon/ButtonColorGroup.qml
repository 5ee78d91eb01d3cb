import QtQuick

// The fifteen colours of a button: background, text and border for each of its states.
QtObject {
    property color defaultBackground: "#000000"
    property color disabledBackground: "#000000"
    property color focusedBackground: "#000000"
    property color hoveredBackground: "#000000"
    property color pressedBackground: "#000000"
    property color defaultText: "#FFFFFF"
    property color disabledText: "#FFFFFF"
    property color focusedText: "#FFFFFF"
    property color hoveredText: "#FFFFFF"
    property color pressedText: "#FFFFFF"
    property color defaultBorder: "#FFFFFF"
    property color disabledBorder: "#FFFFFF"
    property color focusedBorder: "#FFFFFF"
    property color hoveredBorder: "#FFFFFF"
    property color pressedBorder: "#FFFFFF"
}
