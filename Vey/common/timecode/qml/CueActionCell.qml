import QtQuick
import QtQuick.Layouts
import ZvCommon
import Vey.Models

// The action cell: what the cue does (Play or Stop, the transition and the media), or a
// placeholder; Space, Return, Enter, a click on the focused cell or a double click ask to edit.
Item {
    id: actionCell

    property int action: TimecodeCue.None
    property int transitionType: -1
    property string mediaLabel: ""
    property color textColor: Colors.zv_white_70

    readonly property bool isAssigned: action !== TimecodeCue.None

    signal editRequested()

    activeFocusOnTab: true

    Keys.onPressed: (event) => {
        if (event.key !== Qt.Key_Space && event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
            return
        actionCell.editRequested()
        event.accepted = true
    }

    MouseArea {
        anchors.fill: parent
        onClicked: {
            if (actionCell.activeFocus)
                actionCell.editRequested()
            else
                actionCell.forceActiveFocus()
        }
        onDoubleClicked: actionCell.editRequested()
    }
    ZvLabel {
        objectName: "undefinedActionPlaceholderLabel"
        anchors.fill: parent
        leftPadding: 4 * fontSizes.fontMultiplier
        verticalAlignment: Text.AlignVCenter
        visible: !actionCell.isAssigned
        text: qsTr("Assign action")
        style: Styles.zv_body_1_italic
        color: actionCell.textColor
        elide: Text.ElideRight
    }
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4 * fontSizes.fontMultiplier
        spacing: Styles.geometry.list.rowMargin
        visible: actionCell.isAssigned

        ZvLabel {
            objectName: "actionLabel"
            style: Styles.zv_h6_semibold
            color: actionCell.textColor
            text: {
                switch (actionCell.action) {
                case TimecodeCue.Play: return qsTr("Play")
                case TimecodeCue.Stop: return qsTr("Stop")
                case TimecodeCue.None: return qsTr("None")
                }
                return "?"
            }
        }
        ZvIcon {
            objectName: "transitionIcon"
            baseWidth: 20
            baseHeight: 10
            opacity: actionCell.enabled ? 1 : 0.3
            color: actionCell.textColor
            source: {
                switch (actionCell.transitionType) {
                case TimecodeCue.Crossfade: return "qrc:/icons/crossfade.svg"
                case TimecodeCue.DipToColor: return "qrc:/icons/dip.svg"
                case TimecodeCue.DirectCut: return "qrc:/icons/direct_cut.svg"
                }
                return ""
            }
        }
        ZvLabel {
            objectName: "mediaLabel"
            Layout.fillWidth: true
            text: actionCell.mediaLabel
            color: actionCell.textColor
            elide: Text.ElideRight
        }
    }
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: Colors.zv_white
        visible: actionCell.activeFocus
    }
    ZvToolTip {
        text: actionCell.isAssigned ? qsTr("Edit action") : qsTr("Assign an action")
    }
}
