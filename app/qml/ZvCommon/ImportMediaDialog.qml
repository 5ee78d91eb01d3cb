import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vey
import Vey.Utils
import Vey.Models

// What a drop on a collection slot becomes: image sequences, still images and other media,
// one tab each. Its user reads the models once the dialog has accepted.
ZvDialog {
    id: dialog

    property alias sequenceModel: sequenceEdit.sequenceModel
    property alias stillImagesModel: stillImagesEdit.imagesModel
    // Rows with a "name" entry.
    property alias otherMediasModel: otherMediasView.contentModel
    // Positive infinity stands for an infinite duration.
    readonly property real stillImageDurationSeconds: stillImagesEdit.durationSeconds

    readonly property real multiplier: fontSizes.fontMultiplier
    readonly property int sequenceCount: sequenceEdit.sequenceCount
    readonly property int stillImageCount: stillImagesEdit.imageCount
    readonly property int otherMediaCount: otherMediasView.contentCount

    // The models as the dialog found them, given back when it is rejected.
    property var openedSequenceResults: null
    property var openedStillImageResults: null

    title: qsTr("Import media")
    width: 600 * multiplier
    height: 660 * multiplier
    buttonModel: [
        { text: qsTr("Cancel"), colorGroup: Tessarine.RedColorGroup, accept: false },
        { text: qsTr("Import"), colorGroup: Tessarine.GreenColorGroup, accept: true }
    ]

    function showFirstPageWithContent() {
        tabBar.currentIndex = sequenceCount > 0 ? 0 : stillImageCount > 0 ? 1 : 2
    }

    onVisibleChanged: {
        if (!visible)
            return
        showFirstPageWithContent()
        openedSequenceResults = sequenceModel ? sequenceModel.imageResults : null
        openedStillImageResults = stillImagesModel ? stillImagesModel.imageResults : null
    }

    onAccepted: {
        console.debug("Accepted new imported medias. Still images: " + stillImageCount
                      + ", image sequences: " + sequenceCount + ", other medias: " + otherMediaCount)
        // Empty common values leave the sequences' own names and rates.
        var name = sequenceEdit.nameForAllSequences
        var fps = sequenceEdit.fpsForAllSet ? sequenceEdit.fpsForAllSequences : 0
        if (sequenceEdit.useForAll && sequenceCount > 0 && (name !== "" || fps > 0)) {
            console.debug("Saving name \"" + name + "\" and FPS " + fps + " to all image sequences")
            sequenceEdit.saveToAll(name, fps)
        }
    }

    onRejected: {
        if (sequenceModel && openedSequenceResults !== null)
            sequenceModel.imageResults = openedSequenceResults
        if (openedStillImageResults !== null)
            stillImagesEdit.restore(openedStillImageResults)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ZvTabBar {
            id: tabBar
            objectName: "importTabBar"
            Layout.fillWidth: true
            visible: (dialog.sequenceCount > 0) + (dialog.stillImageCount > 0) + (dialog.otherMediaCount > 0) > 1

            ZvTabButton {
                objectName: "imageSequencesTab"
                text: qsTr("Images sequences (%1)").arg(dialog.sequenceCount)
                visible: dialog.sequenceCount > 0
                width: dialog.sequenceCount > 0 ? implicitWidth : 0
            }
            ZvTabButton {
                objectName: "stillImagesTab"
                text: qsTr("Still images (%1)").arg(dialog.stillImageCount)
                visible: dialog.stillImageCount > 0
                width: dialog.stillImageCount > 0 ? implicitWidth : 0
            }
            ZvTabButton {
                objectName: "otherMediasTab"
                text: qsTr("Other media (%1)").arg(dialog.otherMediaCount)
                visible: dialog.otherMediaCount > 0
                width: dialog.otherMediaCount > 0 ? implicitWidth : 0
            }
        }

        Rectangle {
            objectName: "importPageFrame"
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: colorHelper.color(Tessarine.Opaque_frame_2)

            StackLayout {
                objectName: "importPages"
                anchors.fill: parent
                anchors.margins: Styles.geometry.frame.margin
                currentIndex: tabBar.currentIndex

                ImageSequenceEdit {
                    id: sequenceEdit
                    objectName: "imageSequenceEdit"
                }
                StillImagesEdit {
                    id: stillImagesEdit
                    objectName: "stillImagesEdit"
                }
                MediaFileListView {
                    id: otherMediasView
                    objectName: "otherMediaList"
                }
            }
        }
    }
}
