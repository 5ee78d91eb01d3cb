import QtQuick
import QtQuick.Layouts
import Vey.Utils
import ZvCommon

// The media transfers towards one server: how many run and how far they are, or that one
// failed. Stays folded away while nothing runs and nothing failed.
Item {
    id: progress

    property string hostname: ""
    // The file operations towards the host.
    readonly property FileSystemProgression progression: FileSystemProgression {
        targetHost: progress.hostname
    }

    readonly property int total: progression.activeOperationCount + progression.pendingOperationCount
    readonly property bool isTransferring: total > 0
    readonly property int failureCount: progression.failedOperationCount
    readonly property real operationProgress: progression.operationProgress
    readonly property int remainingSeconds: progression.operationEtaSeconds
    readonly property string remainingTimeText: remainingTime(remainingSeconds)

    function remainingTime(totalSeconds) {
        if (!(totalSeconds > 0))
            return qsTr("0s")
        var hours = Math.floor(totalSeconds / 3600)
        var minutes = Math.floor((totalSeconds % 3600) / 60)
        var seconds = Math.floor(totalSeconds % 60)
        var text = ""
        if (hours > 0)
            text += qsTr("%1h").arg(hours) + " "
        if (minutes > 0 || hours > 0)
            text += qsTr("%1m").arg(minutes) + " "
        text += qsTr("%1s").arg(seconds)
        return text.trim()
    }

    readonly property bool showFailure: failureCount > 0 && !isTransferring
    property int dots: 0

    implicitHeight: 0
    states: [
        State {
            name: "hidden"
            when: !progress.isTransferring && progress.failureCount === 0
            PropertyChanges { target: progress; implicitHeight: 0 }
            PropertyChanges { target: stack; opacity: 0 }
        },
        State {
            name: "shown"
            when: progress.isTransferring || progress.failureCount > 0
            PropertyChanges { target: progress; implicitHeight: stack.height }
            PropertyChanges { target: stack; opacity: 1 }
        }
    ]
    transitions: [
        Transition {
            to: "shown"
            ParallelAnimation {
                NumberAnimation { target: progress; property: "implicitHeight"; duration: 250; easing.type: Easing.InOutQuad }
                SequentialAnimation {
                    PauseAnimation { duration: 125 }
                    NumberAnimation { target: stack; property: "opacity"; from: 0; to: 1; duration: 125 }
                }
            }
        },
        Transition {
            to: "hidden"
            ParallelAnimation {
                NumberAnimation { target: stack; property: "opacity"; from: 1; to: 0; duration: 125 }
                NumberAnimation { target: progress; property: "implicitHeight"; duration: 250; easing.type: Easing.InOutQuad }
            }
        }
    ]

    // Back from the failure to the progress only after a pause.
    onShowFailureChanged: {
        if (showFailure) {
            pageTimer.stop()
            stack.currentIndex = 0
        } else {
            pageTimer.restart()
        }
    }
    Timer {
        id: pageTimer
        interval: 250
        onTriggered: stack.currentIndex = 1
    }

    StackLayout {
        id: stack
        objectName: "transferPages"
        anchors.left: parent.left
        anchors.right: parent.right
        height: children[currentIndex] ? children[currentIndex].implicitHeight : 0
        currentIndex: 1
        Behavior on currentIndex { NumberAnimation { duration: 100 } }

        RowLayout {
            objectName: "failurePage"
            spacing: 8
            ZvIcon {
                source: "qrc:/icons/error-12.svg"
                color: Colors.zv_red
            }
            ZvLabel {
                text: qsTr("Media transfer failed")
                Layout.fillWidth: true
            }
        }
        ColumnLayout {
            objectName: "progressPage"
            Layout.fillWidth: true
            spacing: 4
            ZvLabel {
                objectName: "progressLabel"
                Layout.fillWidth: true
                text: qsTr("Transferring media (%1)").arg(progress.total) + ".".repeat(progress.dots)
            }
            ZvProgressBar {
                Layout.fillWidth: true
                barWidth: width
                progressColor: Colors.zv_orange
                value: progress.operationProgress
            }
        }
    }

    NumberAnimation on dots {
        from: 0
        to: 3
        duration: 2000
        loops: Animation.Infinite
        running: progress.isTransferring
    }

    ZvToolTip {
        text: progress.showFailure ? qsTr("Media transfer failed.")
              : qsTr("Media transfer %1% completed.").arg(Math.round(progress.operationProgress * 100)) + " "
                + (progress.remainingSeconds > 0 ? qsTr("Estimated time remaining %1.").arg(progress.remainingTimeText)
                                                 : qsTr("Estimating time..."))
    }
}
