import QtQuick
import QtQuick.Controls

// A split view with the application's dotted handle.
SplitView {
    id: splitView
    spacing: Styles.geometry.frame.margin
    handle: ZvSplitViewHandle {
        orientation: splitView.orientation
    }
}
