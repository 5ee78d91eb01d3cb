import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Over a busy file browser: the progress of its file system's transfers and a button that
// aborts them, or takes them off the queue while they wait.
Rectangle {
    id: indicator

    property real progress: 0
    property int activeCount: 0
    property int pendingCount: 0

    signal abortRequested()

    readonly property int percent: Math.round(progress * 100)
    readonly property bool isWaiting: activeCount === 0 && pendingCount > 0
    readonly property bool showTexts: visible && ((percent > 1 && percent <= 100)
                                                  || activeCount > 0 || pendingCount > 0)

    implicitWidth: 260
    implicitHeight: 300
    color: Colors.zv_slate_grey_900
    border.width: 1
    border.color: Colors.zv_white_16
    radius: Styles.geometry.frame.radius

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 8

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 120
            Layout.preferredHeight: 120
            running: indicator.visible
            palette.dark: Colors.zv_spot_color
        }
        ColumnLayout {
            id: texts
            objectName: "transferTexts"
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
            clip: true
            opacity: 0
            Layout.preferredHeight: 0

            states: State {
                name: "shown"
                when: indicator.showTexts
                PropertyChanges { target: texts; opacity: 1; Layout.preferredHeight: texts.implicitHeight }
            }
            transitions: [
                Transition {
                    to: "shown"
                    enabled: indicator.visible
                    SequentialAnimation {
                        NumberAnimation { property: "Layout.preferredHeight"; duration: 500; easing.type: Easing.InOutQuad }
                        NumberAnimation { property: "opacity"; duration: 500; easing.type: Easing.InOutQuad }
                    }
                },
                Transition {
                    to: ""
                    enabled: indicator.visible
                    SequentialAnimation {
                        NumberAnimation { property: "opacity"; duration: 500; easing.type: Easing.InOutQuad }
                        NumberAnimation { property: "Layout.preferredHeight"; duration: 500; easing.type: Easing.InOutQuad }
                    }
                }
            ]

            ZvLabel {
                objectName: "transferProgressText"
                Layout.alignment: Qt.AlignHCenter
                text: indicator.isWaiting ? qsTr("Transfer: Pending (%1)").arg(indicator.pendingCount)
                                          : qsTr("Transfer: %1%").arg(indicator.percent)
            }
            ZvLabel {
                objectName: "transferDetailText"
                Layout.alignment: Qt.AlignHCenter
                text: indicator.isWaiting ? qsTr("Waiting for previous transfer(s)")
                                          : qsTr("Transferring files")
            }
            ZvButton {
                objectName: "transferAbortButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.minimumWidth: 100
                Layout.minimumHeight: 36
                colorGroup: Styles.colors.buttonGroups.red
                enabled: indicator.showTexts
                text: (indicator.isWaiting ? qsTr("Remove from queue") : qsTr("Abort")).toUpperCase()
                onClicked: indicator.abortRequested()
            }
        }
    }
}
