import QtQuick
import QtQuick.Layouts
import QtQml.Models
import ZvCommon
import Vey.Models
import Vey.Utils

// The selected collection's slots under the collection selector; drops on a slot become media,
// image sequences or still images after the room and override checks and the import dialogs.
Item {
    id: browser

    readonly property real multiplier: fontSizes.fontMultiplier
    property Item dragParent: null
    readonly property int collectionNumber: header.selectedCollectionNumber
    // Made again whenever the library's collections change, and none while they do: an index
    // kept across a reset or a removal points into the sorted model's freed mappings.
    property int libraryRevision: 0
    property bool libraryChanging: false
    readonly property var collectionIndex: !libraryChanging && libraryRevision >= 0
            ? freshCollectionIndex() : undefined
    function freshCollectionIndex() {
        return collectionNumber > 0 && collectionNumber <= sortedMediaLibraryModel.rowCount()
                ? sortedMediaLibraryModel.index(collectionNumber - 1, 0) : undefined
    }
    property int collectionCount: collectionModel.rowCount()
    // What the selection holds, kept for the menu.
    property bool hasNonEmptySelection: false
    property bool onlyStillImagesSelected: false
    // The drop waiting for the operator or its listing, if any.
    property var pendingDrop: null
    property var sequenceModel: null
    property var stillModel: null
    property var stillImageDialog: null
    // "create" for a drop's new stills, "edit" for slots that exist (the dialog has no such
    // property of its own).
    property string stillImageDialogMode: "create"
    property var importDialog: null
    readonly property alias slotList: slotList
    readonly property alias selection: selection

    readonly property int stillImageType: 3
    // The still-image model's duration roles.
    readonly property int stillDurationRole: 259
    readonly property int stillInfiniteRole: 260

    function selectCollection(collectionNumber) {
        var row = header.rowOf(collectionNumber)
        if (row >= 0)
            header.applySelection(row)
    }
    // Puts the list's root back unless the list already shows the chosen collection whole:
    // rows made again under the pointer end the operator's drag or click on one of them.
    function resetListRoot() {
        var fresh = browser.libraryChanging ? undefined : browser.freshCollectionIndex()
        if (listShows(fresh))
            return
        slotModel.rootIndex = undefined
        slotModel.rootIndex = fresh
    }
    function listShows(index) {
        var shown = slotModel.rootIndex
        return !!index && index.valid && !!shown && shown.valid && shown.model === index.model
                && shown.row === index.row && shown.internalId === index.internalId
                && slotModel.count === sortedMediaLibraryModel.rowCount(index)
    }
    function slotIndex(slot) {
        return browser.collectionIndex ? sortedMediaLibraryModel.index(slot - 1, 0, browser.collectionIndex)
                                       : undefined
    }
    function slotValue(slot, role) {
        var index = slotIndex(slot)
        return index ? sortedMediaLibraryModel.data(index, role) : undefined
    }
    function isSlotEmpty(slot) {
        var name = slotValue(slot, MediaLibraryModel.NameRole)
        return name === undefined || name === null || name === ""
    }
    function selectedSlots() {
        var slots = []
        var selected = selection.selectedIndexes
        for (var i = 0; i < selected.length; ++i)
            slots.push(selected[i].row + 1)
        return slots
    }
    function updateSelectionState() {
        var anyMedia = false, allStills = true
        var slots = selectedSlots()
        for (var i = 0; i < slots.length; ++i) {
            if (isSlotEmpty(slots[i]))
                continue
            anyMedia = true
            if (slotValue(slots[i], MediaLibraryModel.MediaTypeRole) !== stillImageType)
                allStills = false
        }
        hasNonEmptySelection = anyMedia
        onlyStillImagesSelected = anyMedia && allStills
    }
    function openSlotMenu() { contextMenu.openAt(false, null) }
    function notifyFailure(text) {
        uimessages.createErrorNotification(qsTr("Operation failed"), text)
    }

    // Collection edits.
    function appendCollection() {
        if (commandCenter.appendCollection())
            return
        notifyFailure(collectionCount >= commandCenter.getCollectionIndexMax()
                      ? qsTr("Maximum amount of collections reached.")
                      : qsTr("Failed to append new collection"))
    }
    function renameCollection(collection, name) {
        if (!commandCenter.renameCollection(collection, name))
            notifyFailure(qsTr("Failed to rename the collection"))
    }
    function duplicateCollection(collection) {
        if (commandCenter.copyCollection(collection))
            return
        notifyFailure(collectionCount >= commandCenter.getCollectionIndexMax()
                      ? qsTr("Maximum amount of collections reached.")
                      : qsTr("Failed to duplicate collection \"%1: %2\"").arg(collection)
                            .arg(header.selectedCollectionName))
    }
    function askToRemoveCollection(collection) {
        // The name comes from the server: escaped, in a question that reads as rich text.
        // The session offers no library model to QML: the sorted view's source is that model.
        var name = String(sortedMediaLibraryModel.sourceModel.shortenName(header.selectedCollectionName))
                .replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
        var label = "%1: %2".arg(collection).arg(name)
        var dialog = uimessages.openConfirmationDialog(qsTr("Remove collection?"),
                "<span>" + qsTr("Are you sure you want to remove “%1”?").arg(label) + "</span>")
        if (dialog)
            dialog.confirmed.connect(function() {
                if (!commandCenter.removeCollection(collection))
                    browser.notifyFailure(qsTr("Failed to remove collection"))
            })
    }
    function removeSelectedSlots() {
        var collection = collectionNumber
        var slots = selectedSlots()
        for (var i = 0; i < slots.length; ++i) {
            if (isSlotEmpty(slots[i]))
                continue
            if (!commandCenter.clearSlot(collection, slots[i]))
                notifyFailure(qsTr("Failed to remove Media from the Slot"))
        }
        selection.clear()
    }

    // Drops.
    function forgetDrop(save) {
        var drop = pendingDrop
        pendingDrop = null
        if (!drop)
            return
        if (save)
            drop.save()
        else
            drop.cancel()
    }
    function observeDrop(drop) {
        if (pendingDrop && pendingDrop !== drop)
            forgetDrop(false)
        pendingDrop = drop
        if (drop.isReady) {
            handleReadyDrop()
            return
        }
        drop.isReadyChanged.connect(function() {
            if (drop.isReady && browser.pendingDrop === drop)
                browser.handleReadyDrop()
        })
    }
    function handleReadyDrop() {
        var drop = pendingDrop
        var results = drop.imageResults
        if (results && results.length > 0) {
            var sequences = 0
            for (var i = 0; i < results.length; ++i)
                if (results[i].hasImageSequence())
                    ++sequences
            if (sequences === 0 && drop.medias.length === 0)
                openStillImageDialogForCreation(results)
            else
                openImportDialog(results)
            return
        }
        if (drop.medias.length > 0 || drop.collectionSlots.length > 0) {
            checkTargetSlots()
            return
        }
        forgetDrop(false)
    }
    // The slots a drop writes: room at the end, and the question before anything is replaced.
    function checkTargetSlots() {
        var drop = pendingDrop
        if (!drop) {
            console.warn("A drop doesn't exist when checking targetted slots")
            return
        }
        if (drop.lastSlot > commandCenter.lastSlotInCollection()) {
            forgetDrop(false)
            uimessages.createErrorNotification(qsTr("There’s not enough room at the selected position."),
                    qsTr("Try dropping the media earlier in the collection or adding fewer items."))
            return
        }
        var moved = drop.collectionSlots
        var overridden = 0
        for (var slot = drop.startSlot; slot <= drop.lastSlot; ++slot)
            if (moved.indexOf(slot) < 0 && !isSlotEmpty(slot))
                ++overridden
        if (overridden === 0) {
            forgetDrop(true)
            return
        }
        var dialog = overridden === 1
                ? uimessages.openConfirmationDialog(qsTr("Override slot?"),
                                                    qsTr("Are you sure you want to override one slot?"))
                : uimessages.openConfirmationDialog(qsTr("Override slots?"),
                        qsTr("Are you sure you want to override %1 slots?").arg(overridden))
        if (!dialog) {
            forgetDrop(false)
            return
        }
        dialog.confirmed.connect(function() { if (browser.pendingDrop === drop) browser.forgetDrop(true) })
        // Closing the question after a confirmation rejects it too: the drop is cancelled only
        // when no confirmation saved it first.
        dialog.rejected.connect(function() {
            Qt.callLater(function() { if (browser.pendingDrop === drop) browser.forgetDrop(false) })
        })
    }

    // The candidate models and dialogs live in other modules; made when first needed.
    function candidateModel(type) {
        try {
            return Qt.createQmlObject("import Vey.Models; " + type + " {}", browser)
        } catch (error) {
            console.warn("Unable to create " + type + ": " + error)
            return null
        }
    }
    function createDialog(file) {
        var component = Qt.createComponent("qrc:/QmlModules/ZvCommon/" + file)
        if (component.status !== Component.Ready) {
            console.warn("Unable to create " + file + ": " + component.errorString())
            return null
        }
        return component.createObject(browser)
    }
    function ensureStillImageDialog() {
        if (!stillImageDialog)
            stillImageDialog = createDialog("StillImageDialog.qml")
        return stillImageDialog
    }
    function openStillImageDialogForCreation(results) {
        if (!stillModel)
            stillModel = candidateModel("StillImageModel")
        var dialog = ensureStillImageDialog()
        if (!stillModel || !dialog) {
            forgetDrop(false)
            return
        }
        stillModel.imageResults = results
        dialog.title = qsTr("Create still image(s)")
        dialog.buttonModel = [
            {"text": qsTr("Cancel"), "accept": false, "colorGroup": Tessarine.RedColorGroup},
            {"text": qsTr("Create"), "accept": true, "colorGroup": Tessarine.GreenColorGroup}]
        dialog.contentModel = stillModel
        browser.stillImageDialogMode = "create"
        dialog.show()
    }
    function openStillImageDialogForEditing() {
        var dialog = ensureStillImageDialog()
        if (!dialog)
            return
        editedStills.clear()
        var slots = selectedSlots()
        for (var i = 0; i < slots.length; ++i) {
            if (isSlotEmpty(slots[i]))
                continue
            editedStills.append({
                "name": slotValue(slots[i], MediaLibraryModel.NameRole),
                "durationSeconds": slotValue(slots[i], MediaLibraryModel.DurationSecondsRole),
                "hasInfiniteDuration": slotValue(slots[i], MediaLibraryModel.HasInfiniteDurationRole) === true,
                "mediaType": slotValue(slots[i], MediaLibraryModel.MediaTypeRole),
                "url": String(slotValue(slots[i], MediaLibraryModel.UrlRole)),
                "slot": slots[i]
            })
        }
        dialog.title = qsTr("Change image duration(s)")
        dialog.buttonModel = [
            {"text": qsTr("Cancel"), "accept": false, "colorGroup": Tessarine.RedColorGroup},
            {"text": qsTr("Change"), "accept": true, "colorGroup": Tessarine.GreenColorGroup}]
        dialog.contentModel = editedStills
        browser.stillImageDialogMode = "edit"
        dialog.show()
    }
    function stillImageDialogAccepted() {
        var dialog = stillImageDialog
        if (browser.stillImageDialogMode === "edit") {
            for (var i = 0; i < editedStills.count; ++i) {
                var entry = editedStills.get(i)
                if (!commandCenter.updateMediaDuration(collectionNumber, entry.slot,
                                                       dialog.durationSeconds, dialog.hasInfiniteDuration))
                    notifyFailure(qsTr("Failed to update Media"))
            }
            return
        }
        for (var row = 0; row < stillModel.rowCount(); ++row) {
            var index = stillModel.index(row, 0)
            stillModel.setData(index, dialog.durationSeconds, stillDurationRole)
            stillModel.setData(index, dialog.hasInfiniteDuration, stillInfiniteRole)
        }
        if (!pendingDrop) {
            console.warn("Expected a drop to exist after image import dialog request")
            return
        }
        pendingDrop.imageResults = stillModel.imageResults
        checkTargetSlots()
    }
    function openImportDialog(results) {
        if (!sequenceModel)
            sequenceModel = candidateModel("ImageSequenceModel")
        if (!stillModel)
            stillModel = candidateModel("StillImageModel")
        var dialog = createDialog("ImportMediaDialog.qml")
        if (!sequenceModel || !stillModel || !dialog) {
            forgetDrop(false)
            return
        }
        importDialog = dialog
        sequenceModel.imageResults = results
        stillModel.imageResults = results
        otherMedias.clear()
        var medias = pendingDrop.medias
        for (var i = 0; i < medias.length; ++i)
            otherMedias.append({"name": medias[i].name})
        dialog.sequenceModel = sequenceModel
        dialog.stillImagesModel = stillModel
        dialog.otherMediasModel = otherMedias
        dialog.accepted.connect(browser.importDialogAccepted)
        dialog.rejected.connect(function() { browser.forgetDrop(false) })
        dialog.closing.connect(function() {
            if (browser.importDialog === dialog)
                browser.importDialog = null
            dialog.destroy()
        })
        dialog.show()
    }
    function importDialogAccepted() {
        var dialog = importDialog
        if (!pendingDrop) {
            console.warn("Expected a drop to exist after image import dialog request")
            return
        }
        var results = sequenceModel.imageResults
        var seconds = dialog.stillImageDurationSeconds
        var infinite = seconds === Infinity
        var updated = []
        for (var i = 0; i < results.length; ++i) {
            var result = results[i]
            if (!result.hasImageSequence())
                result.setStillImageDuration(infinite ? 10.0 : seconds, infinite)
            updated.push(result)
        }
        results = updated
        pendingDrop.imageResults = results
        checkTargetSlots()
    }

    ListModel { id: editedStills }
    ListModel { id: otherMedias }

    Connections {
        target: typeof mediaSlotDropHandler !== "undefined" ? mediaSlotDropHandler : null
        ignoreUnknownSignals: true
        function onMediaDropCreated(drop) { browser.observeDrop(drop) }
    }
    Connections {
        target: browser.stillImageDialog
        ignoreUnknownSignals: true
        function onAccepted() { browser.stillImageDialogAccepted() }
        function onRejected() {
            if (browser.stillImageDialogMode === "create")
                browser.forgetDrop(false)
        }
    }
    Connections {
        target: collectionModel
        function onRowsInserted() { browser.collectionCount = collectionModel.rowCount() }
        function onRowsRemoved() { browser.collectionCount = collectionModel.rowCount() }
        function onModelReset() { browser.collectionCount = collectionModel.rowCount() }
    }
    Connections {
        target: session
        function onConnected() { rootTimer.restartAfter(200) }
    }

    // The list may miss the model's signals while connecting: its root is put back once more.
    Timer {
        id: rootTimer
        objectName: "slotListRootTimer"
        interval: 1000
        running: true
        function restartAfter(ms) {
            interval = ms
            stop()
            start()
        }
        onTriggered: browser.resetListRoot()
    }

    ZvSelectionModel {
        id: selection
        model: sortedMediaLibraryModel
        onSelectionChanged: browser.updateSelectionState()
    }
    Connections {
        target: sortedMediaLibraryModel
        function onDataChanged() { browser.updateSelectionState() }
        function onModelAboutToBeReset() { browser.libraryChanging = true }
        function onModelReset() { browser.libraryChanged() }
        function onLayoutAboutToBeChanged() { browser.libraryChanging = true }
        function onLayoutChanged() { browser.libraryChanged() }
        function onRowsAboutToBeRemoved(parent) {
            if (!parent.valid)
                browser.libraryChanging = true
        }
        function onRowsRemoved(parent) {
            if (!parent.valid)
                browser.libraryChanged()
        }
        function onRowsInserted(parent) {
            if (!parent.valid)
                browser.libraryChanged()
        }
    }
    function libraryChanged() {
        libraryChanging = false
        ++libraryRevision
    }

    DelegateModel {
        id: slotModel
        model: sortedMediaLibraryModel
        rootIndex: browser.collectionIndex
        delegate: slotDelegate
        onCountChanged: firstRows.follow()
    }
    // The rows of a list that was empty are made a few at a time before the list shows them: a
    // list makes all the rows in its view at once, which held the GUI thread for a third of a
    // second when a collection came into view. The list then takes the rows made ahead (they
    // stay made while the collection is shown) and makes those beyond its view in the
    // background, as ever.
    QtObject {
        id: firstRows

        property int shownCount: 0
        property int made: 0
        property bool attached: true
        // What one turn of the event loop spends on rows.
        readonly property int sliceMs: 8

        function wanted() {
            var rowHeight = 28 * browser.multiplier
            return Math.min(slotModel.count, Math.ceil(slotList.height / rowHeight) + 1)
        }
        function follow() {
            var was = shownCount
            shownCount = slotModel.count
            if (shownCount === 0) {
                attached = true
            } else if (was === 0 && wanted() > 0) {
                attached = false
                made = 0
                Qt.callLater(makeSome)
            }
        }
        function makeSome() {
            if (attached)
                return
            var started = Date.now()
            var count = wanted()
            while (made < count && (made === 0 || Date.now() - started < sliceMs))
                slotModel.items.create(made++)
            if (made < count)
                Qt.callLater(makeSome)
            else
                attached = true
        }
    }
    Component {
        id: slotDelegate
        SlotListDelegate {
            width: slotList.width
            owner: browser
            selectionModel: selection
            dragParent: browser.dragParent
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Styles.geometry.frame.padding

        CollectionsBrowserHeader {
            id: header
            objectName: "collections-panel-collectionsBrowserHeader"
            Layout.fillWidth: true
            onCollectionSelected: (row, collectionNumber) => {
                selection.clear()
                browser.resetListRoot()
            }
            onCollectionCreationRequested: browser.appendCollection()
            onCollectionRenameRequested: (collectionNumber, name) => browser.renameCollection(collectionNumber, name)
            onContextMenuOpened: contextMenu.openAt(true, menuAnchor)
        }
        ZvHeaderListView {
            id: slotList
            objectName: "collectionList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: browser.collectionCount > 0
            clip: true
            currentIndex: 255
            // The rows come with the delegate model: a delegate given to the list would make
            // it replace that model by one of its own.
            contentModel: firstRows.attached ? slotModel : null
            selectionModel: selection
            headerWidth: width
            headerDelegate: Component { SlotListHeader { width: slotList.width } }
            onSelectedAll: if (browser.collectionIndex) selection.selectAll(browser.collectionIndex)
            onSelectionCleared: selection.clear()
            onRightClicked: mousePoint => browser.openSlotMenu()
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: browser.collectionCount === 0
            Column {
                objectName: "noCollectionsInfo"
                anchors.centerIn: parent
                spacing: 8 * browser.multiplier
                ZvIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    source: "qrc:/icons/info-18.svg"
                    baseWidth: 18
                    baseHeight: 18
                    color: colorHelper.color(Tessarine.Zv_blue)
                }
                ZvLabel {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("No collections")
                    style: Styles.zv_h5
                }
                ZvLabel {
                    anchors.horizontalCenter: parent.horizontalCenter
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.StyledText
                    text: qsTr("You haven't created any collections for playback yet. ") + "<br>"
                          + qsTr("Click ") + "<b><font color=\"" + colorHelper.color(Tessarine.Green_green)
                          + "\">" + qsTr("NEW") + "</font></b>" + qsTr(" in the top right ")
                          + qsTr("corner to create one.")
                }
            }
        }
    }
    Item {
        id: menuAnchor
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: header.height
    }

    SlotListContextMenu {
        id: contextMenu
        owner: browser
    }
}
