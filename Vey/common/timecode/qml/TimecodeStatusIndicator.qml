import QtQuick
import ZvCommon
import Vey.Models

// A circle in the colour of the signal status: green when synced, red on error, dark without
// a signal, white while no status is known; an intermittent signal keeps the colour it had.
Rectangle {
    id: indicator

    property int indicatorSize: 12
    property int status: -1

    function colorOf(value) {
        switch (value) {
        case TimecodeSource.Ok: return Colors.zv_green
        case TimecodeSource.Error: return Colors.zv_red
        case TimecodeSource.NoSignal: return Colors.zv_black_80
        case -1: return "white"
        }
        return color
    }

    width: indicatorSize
    height: indicatorSize
    radius: indicatorSize / 2
    color: "white"
    border.color: "#333"
    border.width: 1

    // The first value the binding gives counts as a change too, so a panel made after the
    // source reported shows its status at once.
    onStatusChanged: color = colorOf(status)
}
