import QtQuick
import Vey.Utils

// The names of files in a dark frame, one a row.
ZvFrame {
    id: view

    property var contentModel: null
    readonly property int contentCount: contentModel && contentModel.count ? contentModel.count : 0

    color: colorHelper.color(Tessarine.Slate_grey_900)

    ZvListView {
        id: list
        objectName: "mediaFileList"
        anchors.fill: parent
        anchors.margins: Styles.geometry.frame.margin
        clip: true
        model: view.contentModel
        delegate: ZvLabel {
            required property var model
            width: ListView.view.width
            text: model.name ? model.name : "-"
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
        }
    }
}
