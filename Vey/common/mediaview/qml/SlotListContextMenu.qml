import QtQuick
import ZvCommon

// The slot entries, and from the header also the collection entries.
ZvMenu {
    id: menu

    property var owner: null
    property bool showCollectionEntries: false
    readonly property bool hasCollections: !!owner && owner.collectionCount > 0
                                           && owner.collectionNumber > 0

    function openAt(withCollectionEntries, anchorItem) {
        showCollectionEntries = withCollectionEntries
        if (anchorItem)
            popup(anchorItem, anchorItem.width - width, 0)
        else
            popup()
    }

    objectName: "slotListContextMenu"

    ZvMenuItem {
        objectName: "editDurationMenuItem"
        text: qsTr("Edit duration...")
        enabled: !!menu.owner && menu.owner.onlyStillImagesSelected
        onTriggered: menu.owner.openStillImageDialogForEditing()
    }
    ZvMenuItem {
        objectName: "removeSlotsMenuItem"
        text: qsTr("Remove")
        enabled: !!menu.owner && menu.owner.hasNonEmptySelection
        onTriggered: menu.owner.removeSelectedSlots()
    }
    ZvMenuSeparator {
        visible: menu.showCollectionEntries && menu.hasCollections
        height: visible ? 8 : 0
    }
    ZvMenuItem {
        objectName: "duplicateCollectionMenuItem"
        text: qsTr("Duplicate collection")
        visible: menu.showCollectionEntries && menu.hasCollections
        height: visible ? implicitHeight : 0
        onTriggered: menu.owner.duplicateCollection(menu.owner.collectionNumber)
    }
    ZvMenuItem {
        objectName: "removeCollectionMenuItem"
        text: qsTr("Remove collection...")
        visible: menu.showCollectionEntries && menu.hasCollections
        height: visible ? implicitHeight : 0
        onTriggered: menu.owner.askToRemoveCollection(menu.owner.collectionNumber)
    }
}
