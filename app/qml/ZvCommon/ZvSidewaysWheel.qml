import QtQuick

// The sideways wheel (a tilting wheel's buttons 6 and 7, a touchpad's sideways swipe) over a
// view wider than itself scrolls it sideways, whether or not the view scrolls up and down: a
// view that does not flick takes no wheel of its own.
WheelHandler {
    id: wheel

    property Flickable flickable: null
    // One notch of a wheel goes as far as in the program's widget tables.
    readonly property real notch: 20 * Qt.styleHints.wheelScrollLines

    objectName: "sidewaysWheel"
    orientation: Qt.Horizontal
    acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
    enabled: flickable !== null && flickable.contentWidth > flickable.width
    target: null

    onWheel: (event) => {
        // An up-and-down wheel is the view's own.
        if (event.angleDelta.x === 0 && event.pixelDelta.x === 0) {
            event.accepted = false
            return
        }
        var view = wheel.flickable
        var step = event.pixelDelta.x !== 0 ? event.pixelDelta.x
                                            : event.angleDelta.x / 120 * wheel.notch
        var first = view.originX
        var last = view.originX + view.contentWidth - view.width
        var next = Math.max(first, Math.min(last, view.contentX - step))
        // At an end the wheel goes on to the views around.
        event.accepted = next !== view.contentX
        view.contentX = next
    }
}
