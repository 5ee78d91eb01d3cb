import QtQuick
import Vey.Utils

// The properties of a media item, one row each: the name in slate grey, the value in white.
ListView {
    id: list

    readonly property real nameWidth: Math.max(100, width / 5)

    objectName: "singleMediaPropertiesList"
    clip: true
    spacing: Styles.geometry.list.rowSpacing
    boundsBehavior: Flickable.StopAtBounds

    delegate: Row {
        required property string name
        required property string value
        width: list.width
        spacing: Styles.geometry.frame.spacing
        ZvLabel {
            width: list.nameWidth
            text: parent.name
            elide: Text.ElideRight
            color: colorHelper.color(Tessarine.Slate_grey_100)
        }
        ZvLabel {
            width: list.width - list.nameWidth - parent.spacing
            text: parent.value
            elide: Text.ElideMiddle
            color: Colors.zv_white
        }
    }
}
