import QtQuick
import Vey.Utils

// The background of one cell of a table row: the fill by selection, hover and row parity,
// and the row's blue outline while it is selected.
Item {
    id: cell

    property bool isRowSelected: false
    property bool isCellSelected: false
    property bool isHovered: false
    property bool isFirstCell: false
    property bool isLastCell: false
    property bool isOdd: false
    property bool isLastRow: false

    readonly property color fillColor: isRowSelected && isHovered ? Colors.zv_blue_20
                                     : isRowSelected ? (isOdd ? Colors.zv_blue_10 : Colors.zv_blue_15)
                                     : isHovered ? Colors.zv_white_16
                                     : isOdd ? Colors.zv_white_4 : Colors.zv_white_8

    Rectangle {
        id: fill
        objectName: "fill"
        anchors.fill: parent
        anchors.topMargin: 1
        anchors.leftMargin: 1
        anchors.rightMargin: 1
        anchors.bottomMargin: cell.isLastRow ? -1 : 0
        color: cell.fillColor
    }
    VerticalBorder {
        objectName: "leftBorder"
        anchors.left: parent.left
        anchors.top: cell.isLastRow ? parent.top : undefined
        anchors.topMargin: 1
        anchors.bottom: cell.isLastRow ? undefined : parent.bottom
        height: cell.isLastRow ? parent.height : parent.height - 1
        color: !cell.isFirstCell ? "transparent" : cell.isRowSelected ? Colors.zv_blue : cell.fillColor
    }
    VerticalBorder {
        objectName: "rightBorder"
        anchors.right: parent.right
        anchors.top: cell.isLastRow ? parent.top : undefined
        anchors.topMargin: 1
        anchors.bottom: cell.isLastRow ? undefined : parent.bottom
        height: cell.isLastRow ? parent.height : parent.height - 1
        color: cell.isLastCell && cell.isRowSelected ? Colors.zv_blue : cell.fillColor
    }
    HorizontalBorder {
        objectName: "topBorder"
        anchors.top: parent.top
        color: cell.isRowSelected ? Colors.zv_blue : "transparent"
    }
    HorizontalBorder {
        objectName: "bottomBorder"
        anchors.top: parent.bottom
        color: cell.isRowSelected ? Colors.zv_blue : "transparent"
    }
}
