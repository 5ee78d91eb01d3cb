import QtQuick
import QtQuick.Layouts
import ZvCommon
import Vey.Models
import Vey.Utils

// The timecode cue groups as cards, each with its table of cues in start order. Every change
// goes through the cue group manager or a role write on the models; the menus open over the
// panel's root item.
ZvFrame {
    id: cueView
    objectName: "cueView"

    readonly property real f: fontSizes.fontMultiplier
    readonly property real margin: Styles.geometry.frame.margin
    readonly property real spacing: Styles.geometry.frame.spacing
    readonly property real headerHeight: titleLabel.height + 5 * spacing + 24 * f

    // The group and cue the open menu acts on.
    property int menuGroupIndex: -1
    property int menuCueIndex: -1

    color: colorHelper.color(Tessarine.Zv_white_4)

    // Group names come from the server and go into rich text: shown as typed.
    function escapedText(text) {
        return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
                           .replace(/"/g, "&quot;").replace(/'/g, "&#39;")
    }

    // The item the menus are mapped onto: the top of the scene, the panel's root.
    function menuHost() {
        var item = cueView
        while (item.parent)
            item = item.parent
        return item
    }
    function openMenu(menu, globalPosition) {
        var host = menuHost()
        menu.parent = host
        var local = host.mapFromGlobal(globalPosition.x, globalPosition.y)
        menu.popup(local.x, local.y)
    }

    function duplicateCue(group, cue) {
        console.debug("Duplicating cue " + cue + " in group " + group)
        groupManager.duplicateCue(group, cue)
    }
    function removeCue(group, cue) {
        console.debug("Removing cue " + cue + " in group " + group)
        groupManager.removeCue(group, cue)
    }
    function editCue(group, cue) {
        console.debug("Editing cue " + cue + " in group " + group)
        uimessages.openEditCueActionDialog(group, cue)
    }
    function triggerCue(group, cue) {
        console.debug("Triggering cue " + cue + " in group " + group)
        groupManager.triggerCue(group, cue)
    }
    function duplicateCueGroup(group) {
        console.debug("Duplicating cue group " + group)
        groupManager.duplicateCueGroup(group)
    }
    // Asks first; the group is removed only when the operator confirms.
    function confirmCueGroupRemoval(group) {
        var found = groupManager.findCueGroup(group)
        if (!found)
            return null
        var cueCount = found.cues.length
        var text = qsTr("Are you sure you want to remove this Cue group %1. “<i>%2</i>”?")
                       .arg(group).arg(escapedText(found.name))
        if (cueCount > 0)
            text += qsTr("<br>This will also remove %1 cue%2 inside it.")
                        .arg(cueCount).arg(cueCount > 1 ? "s" : "")
        var dialog = uimessages.openConfirmationDialog(qsTr("Remove cue group"), text)
        if (dialog)
            dialog.confirmed.connect(function() {
                console.debug("Removing cue group " + group)
                groupManager.removeCueGroup(group)
            })
        return dialog
    }
    function removeAllCueGroups() {
        console.debug("Removing all cue groups")
        groupManager.removeAllCueGroups()
    }

    TimecodeCueGroupManager {
        id: groupManager
    }
    TimecodeCueGroupModel {
        id: cueGroupModel
        manager: groupManager
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: cueView.margin
        spacing: cueView.spacing

        RowLayout {
            objectName: "cueViewHeader"
            Layout.fillWidth: true
            Layout.leftMargin: 2
            Layout.rightMargin: 2
            spacing: cueView.spacing

            ZvLabel {
                id: titleLabel
                objectName: "cueViewTitle"
                text: qsTr("Timecode Cues")
                style: Styles.zv_h4
                Layout.fillWidth: true
            }
            ZvButton {
                objectName: "createCueGroupButton"
                currentIcon: "qrc:/icons/plus.svg"
                text: qsTr("Add group")
                ZvToolTip { text: qsTr("Create a new cue group") }
                onClicked: groupManager.createNewCueGroup(qsTr("Cue Group %1").arg(cueGroupModel.rowCount() + 1))
            }
            ZvFlatButton {
                id: allGroupsMenuButton
                objectName: "allCueGroupsContextMenuButton"
                currentIcon: "qrc:/icons/context_menu.svg"
                iconBaseWidth: 3
                iconBaseHeight: 10
                onClicked: cueView.openMenu(allCueGroupsMenu, mapToGlobal(width / 2, height / 2))
            }
        }

        ZvListView {
            id: cueGroupList
            objectName: "cueGroupList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 8 * cueView.f
            model: cueGroupModel

            delegate: CueGroupDelegate {
                id: card
                cueGroup: model
                cueManager: groupManager
                rowIndex: index
                width: cueGroupList.width - (cueGroupList.contentHeight > cueGroupList.height
                                             ? Styles.geometry.scrollBars.verticalWidth : 0)

                onCreateCueRequested: groupManager.createNewCue(groupIndex, qsTr("Cue %1").arg(cueCount + 1))
                onEditCueRequested: (cueIndex) => cueView.editCue(groupIndex, cueIndex)
                onRemoveCueRequested: (cueIndex) => cueView.removeCue(groupIndex, cueIndex)
                onDuplicateCueRequested: (cueIndex) => cueView.duplicateCue(groupIndex, cueIndex)
                onTriggerCueRequested: (cueIndex) => cueView.triggerCue(groupIndex, cueIndex)
                onCueGroupContextMenuRequested: (position) => {
                    cueView.menuGroupIndex = groupIndex
                    cueView.openMenu(cueGroupMenu, position)
                }
                onCueContextMenuRequested: (position, cueIndex) => {
                    if (rowSelectionCount !== 1)
                        return
                    cueView.menuGroupIndex = groupIndex
                    cueView.menuCueIndex = cueIndex
                    cueView.openMenu(cueMenu, position)
                }
                // At most one group has selected cues.
                onRowSelectionCountChanged: {
                    if (rowSelectionCount <= 0)
                        return
                    for (var row = 0; row < cueGroupList.count; ++row) {
                        var other = cueGroupList.itemAtIndex(row)
                        if (other && other !== card && other.rowSelectionCount > 0)
                            other.clearCueSelection()
                    }
                }
            }
        }
    }

    ZvMenu {
        id: cueMenu
        objectName: "cueContextMenu"
        width: 140

        ZvMenuItem {
            objectName: "duplicateCueMenuItem"
            text: qsTr("Duplicate Cue")
            icon.source: "qrc:/icons/duplicate.svg"
            onTriggered: cueView.duplicateCue(cueView.menuGroupIndex, cueView.menuCueIndex)
        }
        ZvMenuSeparator { height: 8 }
        ZvMenuItem {
            objectName: "removeCueMenuItem"
            text: qsTr("Remove Cue")
            icon.source: "qrc:/icons/close.svg"
            onTriggered: cueView.removeCue(cueView.menuGroupIndex, cueView.menuCueIndex)
        }
        ZvMenuSeparator { height: 8 }
        ZvMenuItem {
            objectName: "assignActionMenuItem"
            text: qsTr("Assign action")
            icon.source: "qrc:/icons/new.svg"
            onTriggered: cueView.editCue(cueView.menuGroupIndex, cueView.menuCueIndex)
        }
        ZvMenuSeparator { height: 8 }
        ZvMenuItem {
            id: runMenuItem
            objectName: "runMenuItem"
            text: qsTr("Run")
            icon.source: "qrc:/icons/mc_play.svg"
            onTriggered: cueView.triggerCue(cueView.menuGroupIndex, cueView.menuCueIndex)
        }
        // Read when the menu opens: the cue may have gone or changed its action since.
        onAboutToShow: {
            var cue = groupManager.findCue(cueView.menuGroupIndex, cueView.menuCueIndex)
            runMenuItem.enabled = cue !== null && cue.isActionValid
        }
    }

    ZvMenu {
        id: cueGroupMenu
        objectName: "cueGroupContextMenu"

        ZvMenuItem {
            objectName: "duplicateCueGroupMenuItem"
            text: qsTr("Duplicate Cue group")
            icon.source: "qrc:/icons/duplicate.svg"
            onTriggered: cueView.duplicateCueGroup(cueView.menuGroupIndex)
        }
        ZvMenuSeparator { height: 8 }
        ZvMenuItem {
            objectName: "removeCueGroupMenuItem"
            text: qsTr("Remove Cue group")
            icon.source: "qrc:/icons/close.svg"
            onTriggered: cueView.confirmCueGroupRemoval(cueView.menuGroupIndex)
        }
    }

    ZvMenu {
        id: allCueGroupsMenu
        objectName: "allCueGroupsContextMenu"

        ZvLabel {
            objectName: "cueOptionsLabel"
            text: qsTr("Cue options")
            style: Styles.zv_h6
            leftPadding: 8
        }
        ZvMenuSeparator {}
        ZvMenuItem {
            objectName: "removeAllCueGroupsMenuItem"
            text: qsTr("Remove all Cue groups")
            icon.source: "qrc:/icons/close.svg"
            onTriggered: cueView.removeAllCueGroups()
        }
    }
}
