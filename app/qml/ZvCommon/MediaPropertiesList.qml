import QtQuick
import Vey.Utils

// The properties of a media item, one row each: the name in slate grey, the value in white.
ListView {
    id: list

    // A narrow list gives the values at least half of it: a time or a size cut short tells
    // something else, a name cut short still says what it is.
    readonly property real nameWidth: Math.max(Math.min(100, width * 0.45), width / 5)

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
        // A value never shortened: where it is wider than its room it goes on below.
        ZvLabel {
            width: list.width - list.nameWidth - parent.spacing
            text: parent.value
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            color: Colors.zv_white
        }
    }
}
