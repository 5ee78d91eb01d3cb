import QtQuick
import ZvCommon

// One cell of the cue table's header: the column's name, and a border left of every cell but
// the first.
Rectangle {
    id: cell
    objectName: "cueHeaderCell"

    property string columnName: ""
    property bool isFirst: false

    color: Colors.zv_black_15

    ZvLabel {
        objectName: "cueHeaderCellText"
        anchors.fill: parent
        leftPadding: 4 * fontSizes.fontMultiplier
        verticalAlignment: Text.AlignVCenter
        text: cell.columnName
        style: Styles.zv_h6
        elide: Text.ElideRight
    }
    VerticalBorder {
        visible: !cell.isFirst
        anchors.left: parent.left
        height: parent.height
        color: Colors.zv_black_15
    }
}
