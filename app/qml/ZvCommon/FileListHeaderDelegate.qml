import QtQuick
import Vey.Utils

// The header row of a file browser: one cell per column; "name" (fillType) takes the width the
// other columns leave, the picture columns show their icon.
Item {
    id: header

    property var columnModel: null
    property real availableWidth: 0
    // The column that takes the width the others leave.
    property string fillType: "name"
    readonly property real multiplier: fontSizes.fontMultiplier
    readonly property real fixedWidth: {
        var sum = 0
        if (!columnModel)
            return sum
        for (var i = 0; i < columnModel.count; ++i)
            if (columnModel.get(i).type !== fillType)
                sum += columnModel.get(i).width * multiplier
        return sum
    }
    function columnWidth(type, baseWidth) {
        if (type === fillType)
            return Math.max(baseWidth * multiplier, availableWidth - fixedWidth)
        return baseWidth * multiplier
    }

    width: Math.max(availableWidth, columnModel ? columnModel.totalWidth * multiplier : 0)
    height: 24 * multiplier

    Rectangle {
        anchors.fill: parent
        color: Colors.zv_slate_grey_900
    }
    Row {
        anchors.fill: parent
        Repeater {
            model: header.columnModel
            delegate: Item {
                width: header.columnWidth(model.type, model.width)
                height: header.height
                readonly property bool isPicture: model.type === "thumbnail" || model.type === "mediaState"
                Rectangle {
                    visible: index > 0
                    width: 1
                    height: parent.height
                    color: "black"
                }
                ZvIcon {
                    visible: isPicture
                    anchors.centerIn: parent
                    source: isPicture ? model.value : ""
                    color: "white"
                }
                ZvLabel {
                    visible: !isPicture
                    anchors.fill: parent
                    anchors.leftMargin: 6
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    text: isPicture ? "" : model.value
                }
            }
        }
    }
}
