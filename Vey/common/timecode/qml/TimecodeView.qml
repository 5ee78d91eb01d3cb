import QtQuick
import QtQuick.Layouts
import ZvCommon
import Vey.Models
import Vey.Utils

// The timecode panel: the source and its status with the triggering switch, the running
// timecode and its offset, the cue groups, and the internal generator's controls while that
// generator is the show's source. The list only frames the column; it has no model.
ZvListView {
    id: root
    objectName: "timecode-view"

    readonly property real frameMargin: Styles.geometry.frame.margin
    readonly property real frameSpacing: Styles.geometry.frame.spacing
    readonly property real cueListHeaderHeight: cueList.headerHeight

    // The title and the timecode line stay in sight.
    readonly property int minimizedWidth: 360
    readonly property real minimizedHeight: title.height + timecodeRow.height / 2 + frameSpacing
    // Every part, the cue list at its header; the generator's controls count while hidden.
    readonly property real minimizedHeight2: title.height + timecodeRow.height
                                             + cueListHeaderHeight + generatorControls.height
                                             + 4 * frameSpacing

    // What the shown parts need, the cue list at its header: below it the panel scrolls. The
    // layout places each part on whole pixels.
    readonly property real partsHeight: Math.ceil(title.height) + frameSpacing
                                        + Math.ceil(timecodeRow.height)
                                        + (cueList.visible
                                           ? frameSpacing + Math.ceil(cueListHeaderHeight) : 0)
                                        + (generatorControls.visible
                                           ? frameSpacing + Math.ceil(generatorControls.height)
                                           : 0)

    clip: true
    interactive: false
    model: null
    implicitHeight: content.implicitHeight

    TimecodeModel {
        id: sourceModel
        objectName: "timecodeModel"
    }
    InternalSourceModel {
        id: generatorModel
        objectName: "internalSourceModel"
    }

    // A click anywhere takes the keyboard focus from the fields and goes on to what is below.
    // The area takes it itself: the list is a focus scope, which would hand it back to the
    // field that had it.
    MouseArea {
        id: focusTaker
        objectName: "focusTaker"
        z: -1
        width: root.width
        height: root.height
        onPressed: mouse => {
            focusTaker.forceActiveFocus()
            mouse.accepted = false
        }
    }

    Rectangle {
        objectName: "timecodeViewBackground"
        z: -2
        width: root.width
        height: root.height
        color: "#19242B"
    }

    // Lower than its parts need (the cue list at its header, the generator's controls), the
    // panel scrolls: every control stays in reach, and no part lies over another.
    Flickable {
        id: scroller
        objectName: "timecodeViewScroller"
        width: root.width
        height: root.height
        clip: true
        contentWidth: width
        contentHeight: content.height
        interactive: contentHeight > height + 0.5
        boundsBehavior: Flickable.StopAtBounds

        ZvFrame {
            id: content
            width: scroller.width
            height: Math.max(scroller.height, root.partsHeight)
            color: "transparent"
            implicitHeight: column.implicitHeight

            ColumnLayout {
                id: column
                anchors.fill: parent
                anchors.margins: 0
                spacing: root.frameSpacing

                TimecodeViewTitle {
                    id: title
                    objectName: "timecodeViewTitle"
                    Layout.fillWidth: true
                    timecodeModel: sourceModel
                    onInfoRequested: root.showInfo()
                }
                TimecodeRow {
                    id: timecodeRow
                    objectName: "timecodeRow"
                    Layout.fillWidth: true
                    timecodeModel: sourceModel
                }
                CueView {
                    id: cueList
                    visible: title.isExpanded
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: root.cueListHeaderHeight
                }
                InternalTimecodeControls {
                    id: generatorControls
                    objectName: "internalTimecodeControls"
                    Layout.fillWidth: true
                    visible: generatorModel.internalTimecodeSource
                    internalSourceModel: generatorModel
                }
            }
        }
    }

    // Made at the first request and kept for the next.
    Loader {
        id: infoDialog
        active: false
        sourceComponent: TimecodeInfoDialog {
            objectName: "timecodeInfoDialog"
            timecodeModel: sourceModel
        }
    }

    function showInfo() {
        infoDialog.active = true
        infoDialog.item.show()
    }
}
