import QtQuick
import ZvCommon

// A cell text of the slot list.
ZvLabel {
    leftPadding: 6 * fontSizes.fontMultiplier
    rightPadding: 6 * fontSizes.fontMultiplier
    verticalAlignment: Text.AlignVCenter
    elide: Text.ElideRight
    Accessible.role: Accessible.Cell
    Accessible.name: text
}
