.pragma library

// The icons of a player card, chosen by the values the server reports.

function playbackStatusIcon(status) {
    switch (status) {
    case "play": return "qrc:/icons/mc_play.svg"
    case "pause": return "qrc:/icons/mc_pause.svg"
    case "stop": return "qrc:/icons/mc_stop.svg"
    }
    return undefined
}

function endActionIcon(action) {
    switch (action) {
    case "next": return "qrc:/icons/next-12.svg"
    case "pause": return "qrc:/icons/pause-12.svg"
    case "stop": return "qrc:/icons/stop-12.svg"
    case "repeat": return "qrc:/icons/repeat-12.svg"
    }
    return ""
}

// The address of a host inside a URL: an IPv6 address goes in brackets.
function urlHost(host) {
    var text = host === undefined || host === null ? "" : String(host)
    if (text.indexOf(":") >= 0 && text.charAt(0) !== "[")
        return "[" + text + "]"
    return text
}

// Where the server serves the picture of a player's program; not a text to translate. Empty
// without a host: there is nobody to ask.
function thumbnailUrl(host, playerIndex) {
    if (urlHost(host) === "")
        return ""
    return "http://%1/api/core/dev/players/%2/program/thumbnail".arg(urlHost(host)).arg(playerIndex)
}
