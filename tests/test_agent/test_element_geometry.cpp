// Where elements are on screen, in device pixels of the primary screen: widgets, hidden ones
// too, pages of tab widgets (their tab), menus of the menu bar (their title), actions (their
// entry), QML items and popups. The test program runs these again at QT_SCALE_FACTOR=2.
#include "message_log.h"
#include "qml_scene.h"
#include "screen_ratio.h"

#include "common/testagent/locatorresolverimpl.h"

#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QAction>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtTest/QTest>

namespace tessarine::test {
namespace {

// Position and size are both multiplied, so a logical (100,50 80x20) becomes (200,100 160x40) at a
// ratio of 2. No screen offset is taken into account, which suits windows placed on a primary
// screen that begins at (0,0).
QRectF devicePixels(const QRect& logical) {
    return QRectF(logical.x() * ratio(), logical.y() * ratio(), logical.width() * ratio(),
                  logical.height() * ratio());
}

// `local` is in the widget's own coordinates. Only its top left corner is mapped, since going to
// global coordinates moves a rectangle without resizing it. The result is still logical and has to
// go through devicePixels() before it is compared with the resolver's answer.
QRect globalRect(const QWidget* widget, const QRect& local) {
    return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

// A macro rather than a function, so that a failure is reported at the line of the test and a
// caller can stream more text after it. `actual` is evaluated again for the failure text, so pass
// a plain variable and not a call.
#define EXPECT_RECT(actual, expected)                                                              \
    EXPECT_EQ(actual, expected) << #actual << " (" << (actual).x() << "," << (actual).y() << " "   \
                                << (actual).width() << "x" << (actual).height() << ")"

TEST(ElementGeometry, ScaleRunHasARatioOfTwo) {
    // Without this the second run would not show device pixels at all.
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == QLatin1String("2"))
        EXPECT_EQ(ratio(), 2.0);
    else
        EXPECT_EQ(ratio(), 1.0);
}

TEST(ElementGeometry, WidgetsVisibleOrNotAreTheirGlobalPlaceInDevicePixels) {
    QWidget window;
    window.setGeometry(100, 50, 80, 20);
    auto* hidden = new QWidget(&window);
    hidden->setGeometry(5, 6, 30, 10);
    // An explicit hide() keeps the child hidden when its parent is shown below; without it, show()
    // would make both visible.
    hidden->hide();
    window.show();
    // The numbers below rest on the window standing exactly where it was put, so the test stops
    // here if the platform has moved it.
    ASSERT_EQ(window.mapToGlobal(QPoint(0, 0)), QPoint(100, 50));
    LocatorResolverImpl resolver;
    QRectF rect;
    ASSERT_TRUE(resolver.getGlobalRect(&window, rect));
    EXPECT_RECT(rect, QRectF(100 * ratio(), 50 * ratio(), 80 * ratio(), 20 * ratio()));
    ASSERT_TRUE(resolver.getGlobalRect(hidden, rect));
    // The child's offset is added to the window's origin before scaling: 100 + 5 and 50 + 6 give
    // (105,56), which is (210,112 60x20) in device pixels at a ratio of 2.
    EXPECT_RECT(rect, QRectF(105 * ratio(), 56 * ratio(), 30 * ratio(), 10 * ratio()));
}

TEST(ElementGeometry, TabPagesAreTheirTabUnlessNamedOtherwise) {
    QTabWidget tabs;
    tabs.setGeometry(200, 100, 600, 300);
    struct Case {
        const char* name;
        bool isTab;
    };
    // No name, or one that begins with "tab", stands for the tab; any other name stands for the
    // page itself. "generalTab" shows that the word at the end of a name does not count.
    const Case cases[] = {
        {"", true}, {"tabGeneral", true}, {"generalPage", false}, {"generalTab", false}};
    QList<QWidget*> pages;
    for (const Case& c : cases) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(c.name));
        // The size is read before the page is appended, so the titles run from "Tab 0" to "Tab 3"
        // and match the tab indexes. addTab() hands the page to the tab widget, which deletes it.
        tabs.addTab(page, QStringLiteral("Tab %1").arg(pages.size()));
        pages.append(page);
    }
    tabs.show();
    LocatorResolverImpl resolver;
    for (int i = 0; i < pages.size(); ++i) {
        QRectF rect;
        ASSERT_TRUE(resolver.getGlobalRect(pages[i], rect));
        // One index serves cases, pages and tabs because all three were filled in the same order.
        // Pages 2 and 3 are not the current page, so the rectangle expected for them is that of a
        // hidden widget.
        const QRect expected = cases[i].isTab
                                   ? globalRect(tabs.tabBar(), tabs.tabBar()->tabRect(i))
                                   : QRect(pages[i]->mapToGlobal(QPoint(0, 0)), pages[i]->size());
        EXPECT_RECT(rect, devicePixels(expected)) << cases[i].name;
    }
}

// SetUp() shows the window but opens no menu, so each test starts with both menus never shown and
// opens what it needs. The menus and their actions belong to the window; the pointers here own
// nothing.
class MenuGeometry : public ::testing::Test {
protected:
    void SetUp() override {
        window.setGeometry(300, 200, 500, 300);
        fileMenu = window.menuBar()->addMenu(QStringLiteral("File"));
        open = fileMenu->addAction(QStringLiteral("Open"));
        // The menu's accessible entry is named "Save" without the mnemonic's ampersand, so this
        // action is placed by the menu's own action geometry.
        save = fileMenu->addAction(QStringLiteral("&Save"));
        // A child of the window that is never added to the menu bar, so there is no title that
        // could stand for it.
        contextMenu = new QMenu(&window);
        contextMenu->addAction(QStringLiteral("Copy"));
        window.show();
    }
    // Follows the menu's present position, so ask for it again after the menu has been opened or
    // moved rather than keeping an old result.
    QRect entryOf(QAction* action) const {
        return globalRect(fileMenu, fileMenu->actionGeometry(action));
    }

    LocatorResolverImpl resolver;
    QMainWindow window;
    QMenu* fileMenu = nullptr;
    QMenu* contextMenu = nullptr;
    QAction* open = nullptr;
    QAction* save = nullptr;
};

TEST_F(MenuGeometry, MenuOfTheBarIsItsTitleEvenWhenClosed) {
    QRectF rect;
    ASSERT_TRUE(resolver.getGlobalRect(fileMenu, rect));
    // The menu must still be closed after the call: the rectangle has to come from the menu bar,
    // not from a popup opened to measure it.
    ASSERT_FALSE(fileMenu->isVisible());
    EXPECT_RECT(rect, devicePixels(globalRect(window.menuBar(), window.menuBar()->actionGeometry(
                                                                    fileMenu->menuAction()))));
    // Without a title in the bar a menu is placed by its own rectangle, even though it was never
    // shown.
    ASSERT_TRUE(resolver.getGlobalRect(contextMenu, rect));
    EXPECT_RECT(rect,
                devicePixels(QRect(contextMenu->mapToGlobal(QPoint(0, 0)), contextMenu->size())));
}

// An action is its entry in a menu that is shown, in global device pixels by either road (the
// menu's accessible entry, or its action geometry for "&Save"). A menu that is not shown puts
// its actions nowhere: before, Qt's entries of a never shown menu sat at its origin, relative
// to nothing on screen, and of a closed one where it was last opened.
TEST_F(MenuGeometry, ActionsAreTheirEntryOfAShownMenuInDevicePixelsAndNowhereOtherwise) {
    struct Case {
        const char* name;
        enum { NeverShown, Shown, Closed } menu;
    };
    // The order matters, because the three cases share one menu: "never shown" is true only before
    // the first popup() call.
    const Case cases[] = {
        {"never shown", Case::NeverShown}, {"shown", Case::Shown}, {"closed again", Case::Closed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The closed case opens the menu too, so that it has a last position which the resolver
        // must not report.
        if (c.menu != Case::NeverShown) {
            fileMenu->popup(window.mapToGlobal(QPoint(40, 60)));
            ASSERT_TRUE(QTest::qWaitFor([&] { return fileMenu->isVisible(); }));
            // Global, not within the menu.
            ASSERT_NE(entryOf(open).topLeft(), fileMenu->actionGeometry(open).topLeft());
        }
        if (c.menu == Case::Closed) {
            fileMenu->hide();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !fileMenu->isVisible(); }));
        }
        for (QAction* action : {open, save}) {
            SCOPED_TRACE(action->text().toStdString());
            // A recognisable starting value: if a refused call wrote anything into the rectangle,
            // even an empty one, the comparison below would notice.
            QRectF rect(1, 2, 3, 4);
            if (c.menu == Case::Shown) {
                ASSERT_TRUE(resolver.getGlobalRect(action, rect));
                EXPECT_RECT(rect, devicePixels(entryOf(action)));
            } else {
                MessageLog log;
                EXPECT_FALSE(resolver.getGlobalRect(action, rect));
                EXPECT_EQ(rect, QRectF(1, 2, 3, 4));
            }
        }
    }
}

TEST_F(MenuGeometry, ObjectsWithoutAPlaceAreRefusedAndTheRectangleKept) {
    QAction loose(QStringLiteral("Loose"));
    QObject plain;
    // It has a parent, but one that is no menu. Being declared after `plain` it is destroyed
    // first, so `plain` never tries to delete an object on the stack.
    QAction inNoMenu(QStringLiteral("Alone"), &plain);
    for (QObject* object :
         {static_cast<QObject*>(&loose), &plain, static_cast<QObject*>(&inNoMenu)}) {
        // A new log for each object, so that the message for one cannot satisfy the check for the
        // next.
        MessageLog log;
        QRectF rect(1, 2, 3, 4);
        EXPECT_FALSE(resolver.getGlobalRect(object, rect));
        EXPECT_EQ(rect, QRectF(1, 2, 3, 4));
        EXPECT_TRUE(log.contains(QStringLiteral("Failed to determine global position for object")));
    }
}

TEST(ElementGeometry, QmlItemsAndPopupsArePlacedOnScreen) {
    QQuickWidget widget;
    widget.setGeometry(150, 120, 400, 300);
    std::string error;
    QQuickItem* root = showQml(widget,
                               "import QtQuick\nimport QtQuick.Controls\n"
                               "Item { width: 400; height: 300\n"
                               "  Rectangle { objectName: \"box\"; x: 10; y: 20; width: 30; "
                               "height: 40 }\n"
                               "  Popup { objectName: \"popup\"; x: 50; y: 60; width: 70; "
                               "height: 80 }\n"
                               "}\n",
                               error);
    ASSERT_NE(root, nullptr) << error;
    widget.show();
    LocatorResolverImpl resolver;
    auto* box = root->findChild<QQuickItem*>(QStringLiteral("box"));
    ASSERT_NE(box, nullptr);
    QRectF rect;
    ASSERT_TRUE(resolver.getGlobalRect(box, rect));
    const QPointF boxOnScreen = box->mapToGlobal(QPointF(0, 0));
    // Settles the logical place first, 150 + 10 and 120 + 20, so that a wrong rectangle below
    // points to the resolver and not to the scene. At a ratio of 2 the box is (320,280 60x80).
    EXPECT_EQ(boxOnScreen, QPointF(160, 140));
    EXPECT_RECT(rect, QRectF(160 * ratio(), 140 * ratio(), 30 * ratio(), 40 * ratio()));

    // Looked up as a QObject because a Popup is not a QQuickItem; a search for items would not
    // find it.
    QObject* popup = root->findChild<QObject*>(QStringLiteral("popup"));
    ASSERT_NE(popup, nullptr);
    auto* content = popup->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    QRectF contentRect;
    ASSERT_TRUE(resolver.getGlobalRect(content, contentRect));
    ASSERT_TRUE(resolver.getGlobalRect(popup, rect));
    // Both rectangles come from the resolver, so this shows that a popup is placed by its content
    // item, not where that item is.
    EXPECT_RECT(rect, contentRect);
}

} // namespace
} // namespace tessarine::test
