import QtQuick

// The header row of the cue table: one cell per column, each as high as a table row.
Row {
    id: header
    objectName: "cueListHeader"

    property var columnModel: null
    property real rowHeight: 26
    property real rowWidth: 200
    readonly property var widths: columnModel ? columnModel.columnWidths(rowWidth) : []

    spacing: 0

    Repeater {
        model: header.columnModel
        delegate: CueHeaderCellDelegate {
            columnName: headerText
            isFirst: index === 0
            width: header.widths.length > index ? header.widths[index] : 0
            height: header.rowHeight
        }
    }
}
