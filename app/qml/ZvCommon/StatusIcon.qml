import QtQuick

// The success, warning or error mark, in the file size that fits the requested width.
ZvIcon {
    id: statusIcon

    enum Status { Success, Warning, Error }
    property var status: StatusIcon.Status.Success

    // The largest file size strictly smaller than the base width, else the smallest.
    readonly property int fileSize: {
        var sizes = [36, 18, 14, 12]
        for (var i = 0; i < sizes.length; ++i)
            if (sizes[i] < baseWidth)
                return sizes[i]
        return 12
    }
    readonly property string kind: status === StatusIcon.Status.Success ? "success"
                                 : status === StatusIcon.Status.Warning ? "warning"
                                 : status === StatusIcon.Status.Error ? "error" : ""

    source: kind !== "" ? "qrc:/icons/%1-%2.svg".arg(kind).arg(fileSize) : ""
    color: kind === "warning" ? Colors.zv_orange : kind === "error" ? Colors.zv_red : Colors.zv_green
}
