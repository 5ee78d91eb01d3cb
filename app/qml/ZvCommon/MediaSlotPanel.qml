import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vey.Utils
import Vey.Models

// The single-media page: the chosen media item's properties and, for a collection slot, its
// colour, geometry and volume adjustments. Every edit goes to the slot object, which sends it
// to the server; the panel itself sends nothing.
Rectangle {
    id: panel

    enum ContentType { Properties, Color, Geometry, Volume }

    property int selectedPage: MediaSlotPanel.Properties
    // The description of the media shown: the program's own, which follows the first player's
    // preview, unless the hosting widget gives the panel another player's.
    property var propertiesModel: mediaPropertiesModel
    // Null unless the shown media item is a collection slot.
    readonly property var slot: mediaInfo.isSlot ? mediaInfo.slot : null
    readonly property bool isSlot: slot !== null
    readonly property var currentPage: pages.pageOf(selectedPage)

    // Not before the panel has a width: a fold at creation slid open again as the panel took
    // its size, under the operator's first click.
    readonly property bool narrow: width > 0 && width < 360 * fontSizes.fontMultiplier

    objectName: "mediaSlotPanel"
    color: colorHelper.color(Tessarine.Opaque_frame_1)

    MediaInformation {
        id: mediaInfo
        mediaId: panel.propertiesModel.mediaId
    }

    ListModel {
        id: entries
        ListElement { name: "Properties"; entryIcon: "info-18.svg"; title: qsTr("Properties"); page: MediaSlotPanel.Properties; modified: false }
        ListElement { name: "Color"; entryIcon: "color-picker.svg"; title: qsTr("Color adjustments"); page: MediaSlotPanel.Color; modified: false }
        ListElement { name: "Geometry"; entryIcon: "geometry.svg"; title: qsTr("Geometry adjustments"); page: MediaSlotPanel.Geometry; modified: false }
        ListElement { name: "Volume"; entryIcon: "volume.svg"; title: qsTr("Volume adjustments"); page: MediaSlotPanel.Volume; modified: false }
    }

    // The entries' dots follow their pages.
    function showModified() {
        entries.setProperty(1, "modified", colorPage.modified)
        entries.setProperty(2, "modified", geometryPage.modified)
        entries.setProperty(3, "modified", volumePage.modified)
    }
    Component.onCompleted: showModified()
    Connections {
        target: colorPage
        function onModifiedChanged() { entries.setProperty(1, "modified", colorPage.modified) }
    }
    Connections {
        target: geometryPage
        function onModifiedChanged() { entries.setProperty(2, "modified", geometryPage.modified) }
    }
    Connections {
        target: volumePage
        function onModifiedChanged() { entries.setProperty(3, "modified", volumePage.modified) }
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: Styles.geometry.frame.margin
        spacing: Styles.geometry.frame.spacing

        ZvFrame {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: Styles.geometry.frame.margin
                spacing: Styles.geometry.frame.spacing

                RowLayout {
                    Layout.fillWidth: true
                    ZvLabel {
                        objectName: "mediaSlotPanelTitle"
                        style: Styles.zv_h4
                        text: sidePanel.currentIndex >= 0 ? entries.get(sidePanel.currentIndex).title : ""
                        Layout.fillWidth: true
                    }
                    ZvButton {
                        objectName: "resetValuesButton"
                        text: qsTr("Reset values")
                        currentIcon: "qrc:/icons/reset.svg"
                        iconBaseWidth: 12
                        iconBaseHeight: 12
                        visible: panel.selectedPage !== MediaSlotPanel.Properties
                        enabled: panel.isSlot
                        onClicked: if (panel.currentPage) panel.currentPage.resetAll()
                    }
                }

                StackLayout {
                    id: pages
                    objectName: "mediaSlotPanelPages"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    currentIndex: 0

                    function pageOf(type) {
                        switch (type) {
                        case MediaSlotPanel.Color: return colorPage
                        case MediaSlotPanel.Geometry: return geometryPage
                        case MediaSlotPanel.Volume: return volumePage
                        }
                        return null
                    }

                    Item {
                        objectName: "emptyPage"
                    }
                    MediaPropertiesList {
                        id: propertiesPage
                        model: panel.propertiesModel
                    }
                    ColorAdjustmentPage {
                        id: colorPage
                        objectName: "colorAdjustmentPage"
                        colors: panel.slot ? panel.slot.colors : null
                    }
                    GeometryAdjustmentPage {
                        id: geometryPage
                        objectName: "geometryAdjustmentPage"
                        geometry: panel.slot ? panel.slot.geometry : null
                    }
                    VolumeAdjustmentPage {
                        id: volumePage
                        objectName: "volumeAdjustmentPage"
                        volume: panel.slot ? panel.slot.volume : null
                    }

                    states: [
                        State {
                            name: "properties"
                            when: panel.selectedPage === MediaSlotPanel.Properties
                            PropertyChanges { target: pages; currentIndex: 1 }
                        },
                        State {
                            name: "colors"
                            when: panel.selectedPage === MediaSlotPanel.Color
                            PropertyChanges { target: pages; currentIndex: 2 }
                        },
                        State {
                            name: "geometry"
                            when: panel.selectedPage === MediaSlotPanel.Geometry
                            PropertyChanges { target: pages; currentIndex: 3 }
                        },
                        State {
                            name: "volume"
                            when: panel.selectedPage === MediaSlotPanel.Volume
                            PropertyChanges { target: pages; currentIndex: 4 }
                        }
                    ]
                }
            }
        }

        SidePanel {
            id: sidePanel
            objectName: "single-media-side-panel"
            Layout.fillHeight: true
            // A page as narrow as a feed column beside another player's folds the entries'
            // names away, so that the page's title and values show whole; the operator can
            // still open them.
            minimized: panel.narrow
            model: entries
            onCurrentIndexChanged: if (currentIndex >= 0) panel.selectedPage = entries.get(currentIndex).page
        }
    }
}
