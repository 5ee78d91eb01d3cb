import QtQuick
import QtQuick.Controls
import Vey.Utils

// A context menu on the module's list, scrollable only when its items do not fit.
Menu {
    id: menu

    padding: 8

    contentItem: ZvListView {
        objectName: "menuList"
        implicitHeight: contentHeight
        model: menu.contentModel
        interactive: contentHeight + menu.topPadding + menu.bottomPadding > menu.height
        clip: true
        currentIndex: menu.currentIndex
    }

    background: Rectangle {
        objectName: "menuBackground"
        implicitWidth: 200
        implicitHeight: 40
        color: colorHelper.color(Tessarine.Slate_grey_700)
        radius: 8
        border.width: 1
        border.color: colorHelper.color(Tessarine.Slate_grey_400)
    }
}
