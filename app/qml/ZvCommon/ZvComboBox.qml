import QtQuick
import QtQuick.Controls
import Vey.Utils

// A drop-down list, optionally edited in place: beginEditing() turns the box into a text field
// until the edit ends.
ComboBox {
    id: box

    property bool enableEditing: false
    property string iconRole: ""

    signal editingFinished()

    readonly property real multiplier: typeof fontSizes !== "undefined" && fontSizes ? fontSizes.fontMultiplier : 1
    readonly property real boxHeight: 24 * multiplier
    // Set by the key that ended an edit until the next turn of the event loop, so that the
    // same Return does not open the pop-up.
    property bool justEdited: false

    readonly property string colorState: hovered && enabled ? "active"
                                       : activeFocus && enabled ? "focused"
                                       : !enabled ? "disabled" : "default"
    readonly property color backgroundColor: colorState === "active" ? colorHelper.color(Tessarine.Zv_black_50)
                                                                     : colorHelper.color(Tessarine.Zv_black_30)
    readonly property color borderColor: colorState === "active" ? colorHelper.color(Tessarine.Zv_white_70)
                                                                 : colorHelper.color(Tessarine.Zv_black_30)
    readonly property color textColor: colorHelper.color(Tessarine.Zv_white_70)
    opacity: colorState === "disabled" ? 0.3 : 1

    font: Styles.zv_body_1.font
    selectTextByMouse: true
    hoverEnabled: true
    Accessible.role: Accessible.List
    implicitHeight: boxHeight

    function beginEditing() {
        if (!enableEditing)
            return
        editable = true
        editText = displayText
        contentItem.selectAll()
        contentItem.forceActiveFocus()
    }

    function stopEditing() {
        // Only an edit begun in place ends here: a box made editable for good (a path box)
        // stays a text field, and its Return goes on to accept what was typed.
        if (!editable || !enableEditing)
            return
        editingFinished()
        editable = false
        justEdited = true
        Qt.callLater(function() { box.justEdited = false })
    }

    function roleValue(entry, role) {
        if (entry === undefined || entry === null)
            return ""
        if (role === "")
            return entry
        if (typeof entry === "object" && entry[role] !== undefined)
            return entry[role]
        return ""
    }

    Keys.onPressed: (event) => {
        if (justEdited && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter))
            event.accepted = true
    }
    Keys.onReleased: (event) => {
        if (justEdited && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter))
            event.accepted = true
    }

    background: Rectangle {
        objectName: "comboBackground"
        implicitWidth: 150
        implicitHeight: box.boxHeight
        radius: 4
        color: box.backgroundColor
        border.color: box.borderColor
        border.width: box.visualFocus ? 2 : 1
    }

    contentItem: TextInput {
        objectName: "comboText"
        leftPadding: 4
        rightPadding: box.indicator.width + box.spacing
        verticalAlignment: Text.AlignVCenter
        clip: true
        text: box.editable ? box.editText : box.displayText
        font: box.font
        color: box.textColor
        readOnly: !box.editable
        enabled: box.editable
        selectByMouse: box.selectTextByMouse
        onEditingFinished: box.stopEditing()
    }

    indicator: Item {
        objectName: "comboIndicator"
        width: box.boxHeight
        height: box.boxHeight
        x: box.width - box.rightPadding
        anchors.verticalCenter: parent.verticalCenter
        Canvas {
            id: triangle
            anchors.centerIn: parent
            width: 8 * box.multiplier
            height: 4 * box.multiplier
            property color fill: box.pressed ? colorHelper.color(Tessarine.Zv_white_70)
                                             : colorHelper.color(Tessarine.Zv_white_50)
            onFillChanged: requestPaint()
            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                ctx.fillStyle = fill
                ctx.beginPath()
                ctx.moveTo(0, 0)
                ctx.lineTo(width, 0)
                ctx.lineTo(width / 2, height)
                ctx.closePath()
                ctx.fill()
            }
        }
    }

    delegate: ItemDelegate {
        id: entry
        required property int index
        required property var model
        readonly property var modelEntry: Array.isArray(box.model) ? box.model[index] : model
        width: box.width
        height: box.boxHeight
        highlighted: box.highlightedIndex === index
        // The entry itself stays out of the accessibility tree, which would otherwise hide its
        // row header, icon and text from the test agent.
        Accessible.ignored: true
        Item {
            objectName: "entryRowHeader"
            width: 0
            height: entry.height
            Accessible.role: Accessible.RowHeader
            Accessible.name: String(entry.index)
        }
        contentItem: Row {
            spacing: Styles.geometry.frame.spacing
            ZvIcon {
                visible: box.iconRole !== ""
                anchors.verticalCenter: parent.verticalCenter
                baseWidth: 12
                baseHeight: 12
                width: 12
                height: 12
                color: box.textColor
                source: box.iconRole !== "" ? box.roleValue(entry.modelEntry, box.iconRole) : ""
                // Without icons the entry is its text alone.
                Accessible.role: box.iconRole !== "" ? Accessible.ListItem : Accessible.NoRole
            }
            Text {
                objectName: "entryText"
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                width: entry.availableWidth
                elide: Text.ElideRight
                font: box.font
                color: box.textColor
                text: box.textRole !== "" ? box.roleValue(entry.modelEntry, box.textRole)
                                          : (Array.isArray(box.model) ? entry.modelEntry : entry.model.modelData)
                Accessible.role: Accessible.ListItem
                Accessible.name: text
                Accessible.selected: entry.highlighted
            }
        }
        background: Rectangle {
            color: entry.highlighted ? colorHelper.color(Tessarine.Zv_blue) : "transparent"
        }
    }

    popup: Popup {
        objectName: box.objectName !== "" ? box.objectName + "-popup" : ""
        y: box.boxHeight + 6
        width: box.width
        padding: 1
        contentItem: ListView {
            objectName: "popupList"
            Accessible.role: Accessible.List
            clip: true
            implicitHeight: box.boxHeight * box.count
            model: box.popup.visible ? box.delegateModel : null
            currentIndex: box.highlightedIndex
            ScrollIndicator.vertical: ScrollIndicator {}
        }
        background: Rectangle {
            color: colorHelper.color(Tessarine.Slate_grey_900)
            radius: 2
        }
    }
}
