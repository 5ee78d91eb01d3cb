import QtQuick
import Vey.Utils

// A thin bar filled to its value (0 to 1).
Item {
    id: progress

    property real value: 0.0
    property color backgroundColor: colorHelper.color(Tessarine.Zv_black_30)
    property color progressColor: colorHelper.color(Tessarine.Green_green)
    property int barHeight: Styles.geometry.progressBar.height
    property int barRadius: Styles.geometry.progressBar.radius
    property int barWidth: 100

    implicitWidth: barWidth
    implicitHeight: barHeight

    Rectangle {
        anchors.fill: parent
        color: progress.backgroundColor
        radius: progress.barRadius
        clip: true
        Rectangle {
            objectName: "progressFill"
            height: parent.height
            width: parent.width * Math.max(0, Math.min(1, progress.value))
            color: progress.progressColor
            radius: progress.barRadius
        }
    }
}
