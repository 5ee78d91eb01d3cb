import QtQuick
import ZvCommon

// A player's live picture, polled from the server. Two images take turns, so that the shown
// picture changes only once the next one has loaded (no black flash); an audio file shows a
// fixed picture instead.
Rectangle {
    id: thumbnail

    property int refreshInterval: 4000
    property var thumbnailUrl: undefined
    property string mediaType: "unknown"

    function refresh() {
        delayedRefresh.restart()
    }

    // Each increase makes a new address, which no cache answers.
    property int refreshCounter: 0
    readonly property string address: thumbnailUrl ? String(thumbnailUrl) + "?r=" + refreshCounter : ""
    // False while the audio picture stands in for the pictures.
    property bool bufferInUse: true
    property bool showingA: true
    // The latest address handed to an image: a slower, older picture that arrives after a newer
    // one must not take its place.
    property string requested: ""

    signal bufferReady()

    color: Colors.zv_black

    function showAudioPicture(audio) {
        bufferInUse = !audio
        if (audio) {
            buffer.visible = false
            audioPicture.visible = true
        } else {
            refresh()
        }
    }

    function load() {
        if (!bufferInUse || address === "")
            return
        requested = address
        if (String(imageA.source) === "")
            imageA.source = address
        else if (showingA)
            imageB.source = address
        else
            imageA.source = address
    }

    function onReady(image) {
        if (image.opacity !== 0 || String(image.source) !== requested)
            return
        showingA = image === imageA
        imageA.opacity = showingA ? 1 : 0
        imageB.opacity = showingA ? 0 : 1
        bufferReady()
    }

    onAddressChanged: load()
    onMediaTypeChanged: showAudioPicture(mediaType === "audioFile")
    onBufferReady: {
        if (!bufferInUse)
            return
        buffer.visible = true
        audioPicture.visible = false
    }
    Component.onCompleted: {
        if (mediaType === "audioFile")
            showAudioPicture(true)
        load()
    }

    Timer {
        objectName: "pollTimer"
        interval: thumbnail.refreshInterval
        repeat: true
        running: true
        onTriggered: thumbnail.refreshCounter++
    }
    Timer {
        id: delayedRefresh
        objectName: "delayedRefresh"
        // Leaves the server time to renew its picture after a change of media.
        interval: 300
        repeat: false
        onTriggered: thumbnail.refreshCounter++
    }

    Item {
        id: buffer
        objectName: "thumbnailBuffer"
        anchors.fill: parent

        Image {
            id: imageA
            objectName: "thumbnailImageA"
            anchors.fill: parent
            cache: false
            asynchronous: true
            fillMode: Image.PreserveAspectFit
            opacity: 1
            onStatusChanged: if (status === Image.Ready) thumbnail.onReady(imageA)
        }
        Image {
            id: imageB
            objectName: "thumbnailImageB"
            anchors.fill: parent
            cache: false
            asynchronous: true
            fillMode: Image.PreserveAspectFit
            opacity: 0
            onStatusChanged: if (status === Image.Ready) thumbnail.onReady(imageB)
        }
    }

    Image {
        id: audioPicture
        objectName: "audioPicture"
        anchors.centerIn: parent
        width: 36
        height: 32
        sourceSize: Qt.size(36, 32)
        source: "qrc:/icons/thumbnail_audio.svg"
        cache: true
        asynchronous: false
        visible: false
    }
}
