import QtQuick
import QtQuick.Controls

// A table-like list: a header row that stays on top, rows as wide as the header's columns,
// selection signals, context clicks on empty space and drops.
ZvListView {
    id: list

    property var contentModel: undefined
    property var headerModel: undefined
    property var contentDelegate: undefined
    property var headerDelegate: undefined
    property real headerWidth: 0
    // When set, the owner keeps the selection; the list only reports clicks and keys.
    property var selectionModel: undefined
    readonly property real headerHeight: headerItem ? headerItem.height : 0

    signal rowSelected(int row)
    signal rightClicked(point mousePoint)
    signal itemDropped(QtObject source)
    signal selectionCleared()
    signal selectedAll()

    readonly property bool hasSelectionModel: selectionModel !== undefined && selectionModel !== null

    function clearSelection() {
        if (hasSelectionModel) {
            console.debug("Deselecting list items")
            selectionCleared()
        } else {
            currentIndex = -1
        }
    }

    model: contentModel
    delegate: contentDelegate
    contentWidth: headerWidth
    headerPositioning: ListView.OverlayHeader
    header: Loader {
        objectName: "headerLoader"
        z: list.z + 2
        sourceComponent: list.headerDelegate
        property var headerModel: list.headerModel
    }

    // The bar sits in a holder over the list: the list itself would stretch it to its full
    // height, over the header.
    verticalBarParent: verticalBarHolder
    verticalBarTopInset: headerHeight
    verticalBarBottomInset: horizontalBarVisible ? Styles.geometry.scrollBars.verticalWidth : 0
    horizontalBarPolicy: list.width < headerWidth ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff

    onCurrentIndexChanged: rowSelected(currentIndex)

    Keys.onReleased: (event) => {
        if (event.key === Qt.Key_A && event.modifiers === Qt.ControlModifier && hasSelectionModel) {
            console.debug("Ctrl+A pressed. Selecting all items...")
            selectedAll()
            event.accepted = true
        }
    }

    // Behind the rows: clicks on empty space and drops.
    MouseArea {
        objectName: "emptySpaceArea"
        parent: list.contentItem
        z: -1
        x: list.contentX
        y: list.contentY
        width: list.width
        height: list.height
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton) {
                console.debug("List right clicked...")
                list.rightClicked(mapToGlobal(mouse.x, mouse.y))
            } else {
                list.clearSelection()
            }
            list.forceActiveFocus()
        }
    }
    DropArea {
        objectName: "dropArea"
        parent: list.contentItem
        z: -1
        x: list.contentX
        y: list.contentY
        width: list.width
        height: list.height
        onDropped: (drop) => list.itemDropped(drop.source)
    }

    Item {
        id: verticalBarHolder
        anchors.fill: parent
        z: 50
    }

    Rectangle {
        objectName: "disabledCover"
        anchors.fill: parent
        visible: !list.enabled
        z: 100
        color: Qt.rgba(0, 0, 0, 0.25)
        radius: Styles.geometry.frame.radius
    }
}
