import QtQuick
import ZvCommon
import Vey.Utils

// The caption row of the slot list, over the same columns as the rows.
Rectangle {
    id: header

    readonly property real multiplier: fontSizes.fontMultiplier
    readonly property var baseWidths: ({ "number": 48, "thumbnail": 46, "state": 24, "name": 150,
                                         "duration": 112 })
    readonly property real nameWidth: Math.max(width - (baseWidths.number + baseWidths.thumbnail
            + baseWidths.state + baseWidths.duration + 2 * Styles.geometry.frame.margin) * multiplier,
            baseWidths.name * multiplier)
    function caption(column) {
        var text = sortedMediaLibraryModel.headerData(column, Qt.Horizontal)
        return text === undefined || text === null ? "" : String(text)
    }

    objectName: "slotListHeader"
    height: 24 * multiplier
    color: Styles.colors.list.header

    Row {
        anchors.fill: parent
        SlotListLabel {
            objectName: "numberCaption"
            width: header.baseWidths.number * header.multiplier
            height: header.height
            horizontalAlignment: Text.AlignHCenter
            text: header.caption(0)
        }
        Item {
            width: header.baseWidths.thumbnail * header.multiplier
            height: header.height
            ZvIcon { anchors.centerIn: parent; source: "qrc:/icons/image.svg" }
        }
        Item {
            width: header.baseWidths.state * header.multiplier
            height: header.height
            ZvIcon { anchors.centerIn: parent; source: "qrc:/icons/check.svg" }
        }
        SlotListLabel {
            objectName: "nameCaption"
            width: header.nameWidth
            height: header.height
            text: header.caption(4)
        }
        SlotListLabel {
            objectName: "durationCaption"
            width: header.baseWidths.duration * header.multiplier
            height: header.height
            text: header.caption(5)
        }
    }
    // Black separators between the columns.
    Repeater {
        model: [header.baseWidths.number, header.baseWidths.number + header.baseWidths.thumbnail,
                header.baseWidths.number + header.baseWidths.thumbnail + header.baseWidths.state]
        Rectangle {
            x: modelData * header.multiplier
            width: 1
            height: header.height
            color: "black"
        }
    }
    Rectangle {
        x: (header.baseWidths.number + header.baseWidths.thumbnail + header.baseWidths.state)
           * header.multiplier + header.nameWidth
        width: 1
        height: header.height
        color: "black"
    }
}
