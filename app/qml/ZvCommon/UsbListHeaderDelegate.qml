import QtQuick

// The header row of the storages list; "ingestionJob" takes the width the others leave.
Item {
    id: header

    property var columnModel: null
    property real availableWidth: 0
    readonly property real multiplier: fontSizes.fontMultiplier
    readonly property real fixedWidth: {
        var sum = 0
        if (!columnModel)
            return sum
        for (var i = 0; i < columnModel.count; ++i)
            if (columnModel.get(i).type !== "ingestionJob")
                sum += columnModel.get(i).width * multiplier
        return sum
    }
    function columnWidth(type, baseWidth) {
        if (type === "ingestionJob")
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
                Rectangle {
                    visible: index > 0
                    width: 1
                    height: parent.height
                    color: "black"
                }
                ZvLabel {
                    anchors.fill: parent
                    anchors.leftMargin: 6
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    text: model.value
                }
            }
        }
    }
}
