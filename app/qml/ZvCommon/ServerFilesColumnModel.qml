import QtQuick

// The columns of the server files browser: the row role each shows, its base width and its
// header (a text, or an icon for picture columns).
ListModel {
    id: columns

    readonly property real totalWidth: {
        var sum = 0
        for (var i = 0; i < count; ++i)
            sum += get(i).width
        return sum
    }

    ListElement { type: "thumbnail"; width: 46; value: "qrc:/icons/image.svg" }
    ListElement { type: "mediaState"; width: 24; value: "qrc:/icons/check.svg" }
    ListElement { type: "name"; width: 150; value: qsTr("Name") }
    ListElement { type: "size"; width: 90; value: qsTr("Size") }
    ListElement { type: "durationText"; width: 112; value: qsTr("Duration") }
    ListElement { type: "videoCodec"; width: 90; value: qsTr("File type") }
}
