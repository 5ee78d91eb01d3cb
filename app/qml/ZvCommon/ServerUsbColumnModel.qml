import QtQuick

// The columns of the server storages list.
ListModel {
    id: columns

    readonly property real totalWidth: {
        var sum = 0
        for (var i = 0; i < count; ++i)
            sum += get(i).width
        return sum
    }

    ListElement { type: "name"; width: 120; value: qsTr("Name") }
    ListElement { type: "ingestionJob"; width: 230; value: qsTr("Status") }
    ListElement { type: "device"; width: 120; value: qsTr("Device") }
    ListElement { type: "space"; width: 85; value: qsTr("Size") }
}
