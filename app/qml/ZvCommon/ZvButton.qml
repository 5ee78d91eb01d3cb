import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The general button: an optional icon and a text in a row, coloured by its colour group per
// state (the first state whose condition holds wins).
Button {
    id: button

    property alias iconRotation: buttonIcon.rotation
    property int basePadding: 8 * fontSizes.fontMultiplier
    property int baseFont: 14
    property var buttonWidth: undefined
    property int buttonHeight: 24
    property string currentIcon: ""
    property int iconBaseWidth: 12
    property int iconBaseHeight: 12
    property QtObject colorGroup: Styles.colors.buttonGroups.defaultTransparent
    property alias radius: backgroundRect.radius
    property int contentHorizontalAlignment: Qt.AlignHCenter
    readonly property real iconX: buttonIcon.mapToItem(button, 0, 0).x
    readonly property real iconY: buttonIcon.mapToItem(button, 0, 0).y - buttonIcon.height

    readonly property bool hasIcon: currentIcon !== ""
    readonly property bool hasText: text !== ""
    readonly property bool focusedByKeyboard: activeFocus && enabled
        && (focusReason === Qt.TabFocusReason || focusReason === Qt.BacktabFocusReason)
    readonly property string colorState: down ? "pressed"
        : checked ? "checked"
        : hovered && enabled ? "active"
        : focusedByKeyboard ? "focused"
        : !enabled ? "disabled" : "default"

    function groupColor(name) { return colorGroup ? colorGroup[name] : "transparent" }
    readonly property color backgroundColor: {
        switch (colorState) {
        case "pressed": case "checked": return groupColor("pressedBackground")
        case "active": return groupColor("hoveredBackground")
        case "focused": return groupColor("focusedBackground")
        case "disabled": return groupColor("disabledBackground")
        }
        return groupColor("defaultBackground")
    }
    readonly property color textColor: {
        switch (colorState) {
        case "pressed": case "checked": return groupColor("pressedText")
        case "active": return groupColor("hoveredText")
        case "focused": return groupColor("focusedText")
        case "disabled": return groupColor("disabledText")
        }
        return groupColor("defaultText")
    }
    readonly property color borderColor: {
        switch (colorState) {
        case "pressed": return groupColor("pressedBorder")
        case "checked": return groupColor("defaultBorder")
        case "active": return groupColor("hoveredBorder")
        case "focused": return groupColor("focusedBorder")
        case "disabled": return groupColor("disabledBorder")
        }
        return groupColor("defaultBorder")
    }

    text: ""
    font: Styles.zv_button.font
    padding: 0
    leftPadding: 0
    rightPadding: 0
    topPadding: 0
    bottomPadding: 0
    // The background fills the button (the Material style would inset it).
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    focusPolicy: Qt.StrongFocus
    ToolTip.delay: 1000
    ToolTip.visible: hovered && ToolTip.text !== ""

    TextMetrics {
        id: textMetrics
        font: button.font
        text: button.text
    }

    implicitWidth: buttonWidth !== undefined ? buttonWidth
        : Math.max(buttonHeight, (hasText ? textMetrics.advanceWidth : 0)
                   + (hasIcon ? buttonIcon.width : 0)
                   + (hasIcon && hasText ? 3 : hasIcon || hasText ? 2 : 0) * basePadding)
    implicitHeight: buttonHeight

    contentItem: Item {
        RowLayout {
            id: contentRow
            anchors.fill: parent
            anchors.leftMargin: button.basePadding
            anchors.rightMargin: button.basePadding
            spacing: button.hasIcon && button.hasText ? Styles.geometry.frame.spacing : 0

            Item {
                Layout.fillWidth: true
                visible: !(button.contentHorizontalAlignment & Qt.AlignLeft)
            }
            ZvIcon {
                id: buttonIcon
                visible: button.hasIcon
                baseWidth: button.iconBaseWidth
                baseHeight: button.iconBaseHeight
                source: button.currentIcon
                color: button.textColor
                opacity: button.enabled ? 1 : 0.3
                Layout.alignment: Qt.AlignVCenter
            }
            Text {
                id: buttonText
                textFormat: Text.PlainText
                visible: button.hasText
                text: button.text
                font: button.font
                color: button.textColor
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                Layout.alignment: Qt.AlignVCenter
                Layout.maximumWidth: contentRow.width - (button.hasIcon ? buttonIcon.width + contentRow.spacing : 0)
            }
            Item {
                Layout.fillWidth: true
                visible: !(button.contentHorizontalAlignment & Qt.AlignRight)
            }
        }
    }

    background: Rectangle {
        id: backgroundRect
        radius: 4
        border.width: 1
        color: button.backgroundColor
        border.color: button.borderColor
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
