import QtQuick
import Vey.Utils

// The icon of a media state value (program and preview play, pause and stop, playable, not
// playable, unknown); nothing for -1 or any other value.
ZvIcon {
    id: stateIcon

    property int mediaStatus: -1

    readonly property var icons: ["mc_play.svg", "mc_pause.svg", "mc_stop.svg",
                                  "mc_play.svg", "mc_pause.svg", "mc_stop.svg",
                                  "check.svg", "check.svg", "close.svg", "question.svg"]
    readonly property bool known: mediaStatus >= 0 && mediaStatus < icons.length

    baseWidth: 12
    baseHeight: 12
    source: known ? "qrc:/icons/" + icons[mediaStatus] : ""
    visible: known
    color: {
        if (!known)
            return "transparent"
        if (mediaStatus <= 2 || mediaStatus === 8)
            return colorHelper.color(Tessarine.Zv_red)
        if (mediaStatus === 9)
            return colorHelper.color(Tessarine.Zv_orange)
        return colorHelper.color(Tessarine.Green_green)
    }
}
