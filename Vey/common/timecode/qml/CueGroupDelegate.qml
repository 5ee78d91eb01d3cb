import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQml.Models
import ZvCommon
import ZvEffects
import Vey.Models
import Vey.Utils

// One cue group as a card: its header (position, name, switch, menu, fold) and, while
// unfolded, the buttons for cues over the table of its cues in start order.
Item {
    id: card

    property var cueManager: null
    // The group model's row object (groupIndex, name, isActive, isCollapsed).
    property var cueGroup: null
    property int rowIndex: 0

    readonly property bool hasGroup: cueGroup !== null && cueGroup !== undefined
    readonly property bool isExpanded: hasGroup ? !cueGroup.isCollapsed : true
    readonly property int groupIndex: hasGroup ? cueGroup.groupIndex : -1
    readonly property string groupLabel: hasGroup ? cueGroup.name : "?"
    readonly property bool groupEnabled: hasGroup ? cueGroup.isActive : false
    readonly property int cueCount: cueModel.cueCount
    readonly property int rowSelectionCount: selection.selectedIndexes.length

    readonly property real f: fontSizes.fontMultiplier
    readonly property real margin: Styles.geometry.frame.margin
    readonly property real spacing: Styles.geometry.frame.spacing
    readonly property int rowHeight: 26
    readonly property int shadowOffset: 2

    signal createCueRequested()
    signal removeCueRequested(int cueIndex)
    signal editCueRequested(int cueIndex)
    signal duplicateCueRequested(int cueIndex)
    signal triggerCueRequested(int cueIndex)
    signal cueGroupContextMenuRequested(point position)
    signal cueContextMenuRequested(point position, int cueIndex)

    function clearCueSelection() {
        console.debug("Clearing cue selection...")
        selection.clear()
    }
    // The cue index of the only selected row, or -1 unless exactly one row is selected.
    function selectedCueIndex() {
        var rows = selection.selectedIndexes
        if (rows.length !== 1)
            return -1
        return cueModel.data(rows[0], TimecodeCueModel.IndexRole)
    }
    // The row that shows the cue flashes.
    function flashCue(cueIndex) {
        for (var row = 0; row < cueList.count; ++row) {
            var item = cueList.itemAtIndex(row)
            if (item && item.cueIndex === cueIndex)
                item.startTriggerAnimation()
        }
    }

    objectName: "cueGroupDelegate-" + groupIndex
    height: header.height + 2 * margin + (isExpanded ? content.height + column.spacing + shadowOffset : 0)
    clip: true

    Behavior on height {
        NumberAnimation { duration: 100; easing.type: Easing.InOutQuad }
    }

    SortableTimecodeCueModel {
        id: cueModel
        manager: card.cueManager
        cueGroupIndex: card.groupIndex
    }
    ZvSelectionModel {
        id: selection
        model: cueModel
    }
    CueListHeaderModel {
        id: columns
    }

    Connections {
        target: card.cueManager && card.groupIndex >= 0 ? card.cueManager.findCueGroup(card.groupIndex) : null
        function onCueTriggered(cueIndex) { card.flashCue(cueIndex) }
    }

    Shadow {
        objectName: "cardShadow"
        anchors.fill: background
        source: background
        color: Styles.colors.frame.dropShadow
        blur: 1.0
        offsetY: card.shadowOffset
    }
    ZvFrame {
        id: background
        objectName: "cardBackground"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 4
        height: parent.height - card.shadowOffset
        color: Colors.zv_white_4
        radius: Styles.geometry.frame.radius
    }

    ColumnLayout {
        id: column
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: card.margin
        spacing: card.spacing

        RowLayout {
            id: header
            objectName: "cueGroupHeader"
            Layout.fillWidth: true
            spacing: card.spacing

            ZvLabel {
                objectName: "cueGroupNumber"
                text: qsTr("%1.").arg(card.rowIndex + 1)
                style: Styles.zv_h4
            }
            ZvTextInput {
                id: nameInput
                objectName: "cueGroupNameInput"
                text: card.groupLabel
                Layout.preferredWidth: 160 * card.f
                Layout.preferredHeight: 24 * card.f
                onEditingFinished: {
                    if (card.hasGroup && text !== card.cueGroup.name)
                        card.cueGroup.name = text
                    card.forceActiveFocus()
                }
            }
            Item { Layout.fillWidth: true }
            ZvSwitch {
                id: enableGroupSwitch
                objectName: "enableGroupSwitch"
                checked: card.groupEnabled
                onToggled: (state) => {
                    if (card.hasGroup)
                        card.cueGroup.isActive = state
                    // The click wrote checked and so cut it loose from the group: bound again,
                    // it follows the group's state (an undo, the server) whatever was clicked.
                    enableGroupSwitch.checked = Qt.binding(() => card.groupEnabled)
                }
            }
            ZvFlatButton {
                objectName: "cueGroupContextMenuButton"
                currentIcon: "qrc:/icons/context_menu.svg"
                iconBaseWidth: 3
                iconBaseHeight: 10
                onClicked: card.cueGroupContextMenuRequested(mapToGlobal(width / 2, height / 2))
            }
            ZvFlatButton {
                objectName: "groupExpandButton"
                iconBaseWidth: 12
                iconBaseHeight: 12
                currentIcon: card.isExpanded ? "qrc:/TimecodeView/icon/arrow-up.svg"
                                             : "qrc:/TimecodeView/icon/arrow-down.svg"
                onClicked: {
                    if (card.hasGroup)
                        card.cueGroup.isCollapsed = card.isExpanded
                }
            }
        }

        ColumnLayout {
            id: content
            objectName: "cueGroupContent"
            visible: card.isExpanded
            Layout.fillWidth: true
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: card.rowHeight
                spacing: card.spacing

                ZvButton {
                    objectName: "createCueButton"
                    currentIcon: "qrc:/icons/plus.svg"
                    text: qsTr("Add cue")
                    colorGroup: Styles.colors.buttonGroups.green
                    Layout.fillWidth: true
                    ZvToolTip { text: qsTr("Create a new cue to the group") }
                    onClicked: {
                        console.debug("Creating a new cue to the cue group " + card.groupIndex)
                        card.createCueRequested()
                    }
                }
                ZvFlatButton {
                    objectName: "duplicateCueButton"
                    currentIcon: "qrc:/TimecodeView/icon/duplicate.svg"
                    enabled: card.rowSelectionCount > 0
                    onClicked: {
                        var cueIndex = card.selectedCueIndex()
                        if (cueIndex >= 0)
                            card.duplicateCueRequested(cueIndex)
                    }
                }
                ZvFlatButton {
                    objectName: "removeCueButton"
                    currentIcon: "qrc:/TimecodeView/icon/remove.svg"
                    enabled: card.rowSelectionCount > 0
                    onClicked: {
                        var cueIndex = card.selectedCueIndex()
                        if (cueIndex < 0)
                            return
                        card.removeCueRequested(cueIndex)
                        card.clearCueSelection()
                    }
                }
            }

            ZvHeaderListView {
                id: cueList
                objectName: "cueListView"

                // The width the columns are laid out in: where they need more than the view,
                // the view's edge falls between two of them.
                readonly property real rowWidth: columns.rowWidthFor(width)
                readonly property bool horizontalBarShown: card.cueCount > 0 && contentWidth > width

                Layout.fillWidth: true
                Layout.preferredHeight: headerHeight
                                        + (card.cueCount > 0 ? card.rowHeight * card.cueCount : placeholder.height)
                                        + (horizontalBarShown ? Styles.geometry.scrollBars.horizontalHeight : 0)
                                        + 1
                interactive: false
                cacheBuffer: 1000
                headerWidth: Math.max(width, columns.totalWidth(rowWidth))
                horizontalBarPolicy: horizontalBarShown ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                verticalBarPolicy: ScrollBar.AlwaysOff
                verticalBarVisible: false
                contentModel: cueModel
                headerModel: columns
                selectionModel: selection

                headerDelegate: Component {
                    CueListHeader {
                        columnModel: columns
                        rowHeight: card.rowHeight
                        rowWidth: cueList.rowWidth
                    }
                }
                contentDelegate: Component {
                    CueRowDelegate {
                        rowHeight: card.rowHeight
                        rowWidth: cueList.rowWidth
                        rowIndex: index
                        rowCount: card.cueCount
                        rowData: model
                        columnModel: columns
                        selectionModel: selection
                        contentModel: cueModel
                        listView: cueList
                        groupEnabled: card.groupEnabled
                        isLastRow: index === card.cueCount - 1

                        onRowRightClicked: (position) => card.cueContextMenuRequested(position, cueIndex)
                        onRunClicked: card.triggerCueRequested(cueIndex)
                        onEditClicked: card.editCueRequested(cueIndex)
                        onTimecodeEdited: (timecode) => {
                            console.debug("Editing cue " + cueIndex + " in group " + card.groupIndex
                                          + " timecode to '" + timecode + "'")
                            rowData.timecodeString = timecode
                        }
                        onIsActiveEdited: (active) => rowData.isActive = active
                        onNameEdited: (name) => {
                            if (name !== rowData.label)
                                rowData.label = name
                        }
                        onCellActicated: (column) => {
                            if (isSelected)
                                return
                            var row = cueModel.index(rowIndex, 0)
                            selection.setCurrentIndex(row, ItemSelectionModel.ClearAndSelect)
                        }
                    }
                }
                onSelectedAll: selection.selectAll()
                onSelectionCleared: selection.clear()

                Rectangle {
                    id: placeholder
                    objectName: "noCuesPlaceholder"
                    parent: cueList.contentItem
                    visible: card.cueCount === 0
                    y: 0
                    width: cueList.headerWidth
                    height: card.rowHeight
                    color: Colors.zv_white_4

                    ZvLabel {
                        anchors.centerIn: parent
                        text: qsTr("No cues")
                        style: Styles.zv_body_1_italic
                        color: Colors.zv_white_30
                    }
                }
            }
        }
    }
}
