// The inspector of F11 over the real main window: what it tells of the widget or QML item
// under the pointer, the outline overlay and the popup beside the pointer, the walk up and down
// the hierarchy with Alt+W and Alt+S, the frozen position of Space, Ctrl+C copying the locator
// (and passing on when there is none), and its end.
#include "dev_menu_fixture.h"

#include "common/testagent/locatorresolverimpl.h"
#include "support/patience.h"

#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QKeyEvent>
#include <QtTest/QSignalSpy>

namespace tessarine::test {
namespace {

// Keeps the key presses that reach it, apart from the modifier keys QTest presses around them.
class KeyRecorder : public QWidget {
public:
    QList<QKeySequence> pressed;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_Control:
        case Qt::Key_Shift:
        case Qt::Key_Alt:
        case Qt::Key_Meta: return;
        default: pressed.append(QKeySequence(event->keyCombination()));
        }
    }
};

class InspectorTest : public DevToolsTest {
protected:
    QWidget* named(const char* name) const {
        auto* widget = window->findChild<QWidget*>(QLatin1String(name));
        EXPECT_TRUE(widget) << name;
        return widget;
    }
    QWidget* menuButton() const { return named("mainNavigationBar-mainmenu-button"); }
    QWidget* filesButton() const { return named("mainNavigationBar-files-button"); }
    void altKey(Qt::Key key) const { QTest::keyClick(window.get(), key, Qt::AltModifier); }
    LocatorResolverImpl resolver;
};

TEST_F(InspectorTest, TellsOfTheWidgetUnderThePointerInThePopupAndOutlinesIt) {
    InspectorWidget* inspector = openInspector();
    ASSERT_TRUE(inspector);
    EXPECT_TRUE(inspector->isVisible()) << "it shows itself";
    QWidget* button = menuButton();
    ASSERT_TRUE(button);
    const QString expected = resolver.getLocator(button);
    ASSERT_FALSE(expected.isEmpty());

    // The inspector's own timer follows the pointer.
    QCursor::setPos(centreOf(button));
    ASSERT_TRUE(QTest::qWaitFor([&] { return inspector->locatorPath() == expected; },
                                tessarine::testing::patienceMs(10000)));
    EXPECT_EQ(resolver.find(inspector->locatorPath()), QList<QObject*>{button})
        << "the agent finds what the inspector names";
    EXPECT_EQ(inspector->depthOffset(), 0);
    ASSERT_FALSE(inspector->hierarchy().isEmpty());
    EXPECT_EQ(inspector->hierarchy().first().object, button);
    EXPECT_EQ(inspector->hierarchy().last().object, window.get());

    ASSERT_TRUE(popupRoot(inspector)) << "the popup's QML loaded";
    EXPECT_EQ(popupText(inspector, "locatorPath"), expected);
    EXPECT_EQ(popupText(inspector, "objectName"), "mainNavigationBar-mainmenu-button");
    EXPECT_EQ(popupText(inspector, "className"), button->metaObject()->className());
    const QPoint inWindow = button->mapTo(window.get(), QPoint(0, 0));
    EXPECT_EQ(popupText(inspector, "windowPosition"),
              QStringLiteral("x: %1, y: %2").arg(inWindow.x()).arg(inWindow.y()));
    const QPoint onScreen = window->mapToGlobal(inWindow);
    EXPECT_EQ(popupText(inspector, "screenPosition"),
              QStringLiteral("x: %1, y: %2").arg(onScreen.x()).arg(onScreen.y()));
    const QVariantMap metadata = popupRoot(inspector)->property("metadata").toMap();
    EXPECT_EQ(metadata.value("enabled"), QVariant(true));
    for (const QString& key : metadata.keys())
        EXPECT_TRUE(InspectorWidget::shownProperties.contains(key)) << key.toStdString();

    InspectorHilighter* overlay = inspector->overlay();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->parentWidget(), window.get());
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(overlay->hilightedWidget(), button);
    EXPECT_EQ(overlay->hilightedItem(), nullptr);
    EXPECT_TRUE(overlay->popup()->isVisible());
}

TEST_F(InspectorTest, AltWAndAltSWalkTheHierarchyWithinItsEnds) {
    InspectorWidget* inspector = openInspector();
    ASSERT_TRUE(inspector);
    QWidget* button = menuButton();
    ASSERT_TRUE(button);
    pointAt(inspector, centreOf(button));
    const int entries = int(inspector->hierarchy().size());
    ASSERT_GE(entries, 3);

    altKey(Qt::Key_S);
    EXPECT_EQ(inspector->depthOffset(), 0) << "nothing below the deepest object";
    altKey(Qt::Key_W);
    EXPECT_EQ(inspector->depthOffset(), 1);
    EXPECT_EQ(inspector->locatorPath(), resolver.getLocator(button->parentWidget()));
    EXPECT_EQ(popupText(inspector, "locatorPath"), inspector->locatorPath());
    EXPECT_EQ(inspector->overlay()->hilightedWidget(), button->parentWidget());

    // Staying on the same object keeps the step.
    inspector->updateInspectorInfo();
    EXPECT_EQ(inspector->depthOffset(), 1);

    for (int i = 0; i < entries + 2; ++i)
        altKey(Qt::Key_W);
    EXPECT_EQ(inspector->depthOffset(), entries - 1) << "nothing above the top-level widget";
    EXPECT_EQ(inspector->locatorPath(), resolver.getLocator(window.get()));
    EXPECT_EQ(popupText(inspector, "objectName"), "mainWindow");

    altKey(Qt::Key_S);
    EXPECT_EQ(inspector->depthOffset(), entries - 2);

    // Another object under the pointer starts again at the deepest one.
    QWidget* files = filesButton();
    ASSERT_TRUE(files);
    pointAt(inspector, centreOf(files));
    EXPECT_EQ(inspector->depthOffset(), 0);
    EXPECT_EQ(inspector->locatorPath(), resolver.getLocator(files));
}

TEST_F(InspectorTest, SpaceFreezesThePositionWhileThePointerMoves) {
    InspectorWidget* inspector = openInspector();
    ASSERT_TRUE(inspector);
    QWidget* button = menuButton();
    QWidget* files = filesButton();
    ASSERT_TRUE(button && files);
    pointAt(inspector, centreOf(button));
    const QString frozen = inspector->locatorPath();
    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_FALSE(inspector->isFollowing());
    pointAt(inspector, centreOf(files));
    EXPECT_EQ(inspector->locatorPath(), frozen);
    EXPECT_EQ(popupText(inspector, "locatorPath"), frozen);
    // The walk goes on at the frozen position.
    altKey(Qt::Key_W);
    EXPECT_EQ(inspector->locatorPath(), resolver.getLocator(button->parentWidget()));

    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_TRUE(inspector->isFollowing());
    inspector->updateInspectorInfo();
    EXPECT_EQ(inspector->locatorPath(), resolver.getLocator(files));
}

TEST_F(InspectorTest, CtrlCCopiesTheLocatorAndPassesOnWhenThereIsNone) {
    KeyRecorder recorder;
    recorder.setGeometry(100, 960, 200, 60);
    recorder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&recorder));
    InspectorWidget* inspector = openInspector();
    ASSERT_TRUE(inspector);
    inspector->move(400, 960);
    QWidget* button = menuButton();
    ASSERT_TRUE(button);
    pointAt(inspector, centreOf(button));
    ASSERT_FALSE(inspector->locatorPath().isEmpty());

    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(&recorder, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), inspector->locatorPath());
    EXPECT_TRUE(recorder.pressed.isEmpty()) << "the copy takes the key";

    // Outside every window of the program nothing is inspected.
    const QPoint nowhere(1910, 1070);
    ASSERT_EQ(InspectorWidget::widgetAt(nowhere), nullptr);
    pointAt(inspector, nowhere);
    EXPECT_TRUE(inspector->locatorPath().isEmpty());
    EXPECT_TRUE(inspector->hierarchy().isEmpty());
    EXPECT_FALSE(inspector->overlay()->popup()->isVisible());
    EXPECT_EQ(inspector->overlay()->hilightedWidget(), nullptr);
    altKey(Qt::Key_W);
    EXPECT_EQ(inspector->depthOffset(), 0);

    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(&recorder, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    EXPECT_EQ(recorder.pressed, QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_C)});
}

TEST_F(InspectorTest, NeverInspectsItselfItsOverlayOrItsPopup) {
    InspectorWidget* inspector = openInspector();
    ASSERT_TRUE(inspector);
    // Its own window, away from the main window.
    inspector->move(100, 960);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(inspector));
    auto* crash = inspector->findChild<QWidget*>(QStringLiteral("crashButton"));
    ASSERT_TRUE(crash);
    EXPECT_EQ(InspectorWidget::widgetAt(centreOf(crash)), nullptr);
    EXPECT_EQ(InspectorWidget::widgetAt(centreOf(inspector)), nullptr);

    // Over the main window the overlay and the popup lie above everything, and are passed by.
    QWidget* button = menuButton();
    ASSERT_TRUE(button);
    pointAt(inspector, centreOf(button));
    QWidget* popup = inspector->overlay()->popup();
    ASSERT_TRUE(popup->isVisible());
    const QPoint onPopup = popup->mapToGlobal(popup->rect().center());
    QWidget* hit = InspectorWidget::widgetAt(onPopup);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->window(), window.get());
    for (QWidget* link = hit; link; link = link->parentWidget()) {
        EXPECT_NE(link, inspector->overlay());
        EXPECT_NE(link, popup);
    }
}

TEST_F(InspectorTest, FollowsAQmlItemInsideItsQuickWidget) {
    InspectorWidget* inspector = openInspector();
    ASSERT_TRUE(inspector);
    QQuickWidget* panel = window->discoveryPanel();
    ASSERT_TRUE(panel && panel->rootObject());
    pointAt(inspector, centreOf(panel));
    const QList<InspectorWidget::HierarchyEntry>& chain = inspector->hierarchy();
    ASSERT_FALSE(chain.isEmpty());
    const InspectorWidget::HierarchyEntry deepest = chain.first();
    ASSERT_EQ(deepest.kind, 1) << "a QML item lies under the pointer";
    EXPECT_EQ(deepest.object, panel);
    ASSERT_TRUE(deepest.item);
    EXPECT_FALSE(QString::fromLatin1(deepest.item->metaObject()->className())
                     .startsWith(QLatin1String("QQuickMouseArea")))
        << "mouse areas are passed by";
    EXPECT_EQ(inspector->overlay()->hilightedItem(), deepest.item);
    EXPECT_EQ(inspector->overlay()->hilightedWidget(), panel);
    EXPECT_EQ(inspector->locatorPath(), resolver.getLocator(deepest.item));

    // The items up to the scene's root, then the widgets from the quick widget up.
    int items = 0;
    while (items < chain.size() && chain[items].kind == 1)
        ++items;
    EXPECT_EQ(chain[items - 1].item, panel->rootObject());
    ASSERT_LT(items, chain.size());
    EXPECT_EQ(chain[items].object, panel);
    EXPECT_EQ(chain.last().object, window.get());

    // Walking up past the items reaches the quick widget itself.
    for (int i = 0; i < items; ++i)
        altKey(Qt::Key_W);
    EXPECT_EQ(inspector->depthOffset(), items);
    EXPECT_EQ(inspector->overlay()->hilightedItem(), nullptr);
    EXPECT_EQ(inspector->overlay()->hilightedWidget(), panel);
}

TEST_F(InspectorTest, ThePopupOpensBeforeThePointerNearTheFarEdges) {
    InspectorWidget* inspector = openInspector();
    ASSERT_TRUE(inspector);
    InspectorHilighter* overlay = inspector->overlay();
    QWidget* button = menuButton();
    ASSERT_TRUE(button);
    pointAt(inspector, centreOf(button));
    // A paint fits the overlay to the window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->size() == window->size(); },
                                tessarine::testing::patienceMs(10000)));
    QWidget* popup = overlay->popup();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return popup->width() > 0; }, tessarine::testing::patienceMs(10000)));

    inspector->updateInspectorInfo();
    const QPoint near = overlay->mapFromGlobal(centreOf(button));
    EXPECT_EQ(popup->pos(), near + QPoint(10, 10)) << "beside the pointer";

    const QPoint corner = window->mapToGlobal(QPoint(window->width() - 5, window->height() - 5));
    pointAt(inspector, corner);
    ASSERT_TRUE(popup->isVisible());
    const QPoint far = overlay->mapFromGlobal(corner);
    EXPECT_EQ(popup->pos(), far - QPoint(popup->width() + 10, popup->height() + 10));
    EXPECT_GE(popup->x(), 0);
    EXPECT_GE(popup->y(), 0);
}

TEST_F(InspectorTest, ClosingEndsTheInspectorAndItsOverlayAndLeavesOthers) {
    InspectorWidget* first = openInspector();
    ASSERT_TRUE(first);
    QTest::keyClick(window.get(), Qt::Key_F11);
    ASSERT_EQ(inspectors().size(), 2) << "each F11 makes one";
    InspectorWidget* second =
        inspectors().first() == first ? inspectors().last() : inspectors().first();
    ASSERT_NE(first->overlay(), second->overlay()) << "each with its own overlay";

    QPointer<InspectorWidget> closing = first;
    QPointer<InspectorHilighter> overlay = first->overlay();
    QSignalSpy closed(first, &InspectorWidget::closed);
    first->close();
    EXPECT_EQ(closed.count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closing && !overlay; },
                                tessarine::testing::patienceMs(10000)));
    EXPECT_EQ(inspectors(), QList<InspectorWidget*>{second});
    EXPECT_TRUE(second->overlay());
    QWidget* button = menuButton();
    ASSERT_TRUE(button);
    pointAt(second, centreOf(button));
    EXPECT_EQ(second->locatorPath(), resolver.getLocator(button));
}

// The outline's rectangles on a black window, where Screen composition leaves the pens' colours.
TEST(InspectorOverlay, OutlinesTheFullRectTheContentsWithMarginsAndTheParent) {
    QWidget window;
    window.setStyleSheet(QStringLiteral("background: black;"));
    window.setAutoFillBackground(true);
    window.resize(300, 200);
    QWidget framed(&window);
    framed.setGeometry(50, 50, 100, 60);
    framed.setContentsMargins(10, 10, 10, 10);
    QWidget plain(&window);
    plain.setGeometry(180, 50, 100, 60);
    auto* overlay = new InspectorHilighter(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(overlay->isVisible()) << "shown at once";
    EXPECT_EQ(overlay->size(), window.size());

    const auto pixel = [&](QPoint at) {
        return window.grab().toImage().pixelColor(at);
    };
    const QPoint framedTop(100, 50), framedContentsTop(100, 60), windowTop(150, 0),
        plainTop(230, 50), plainContentsTop(230, 60);
    EXPECT_EQ(pixel(framedTop), QColor(Qt::black)) << "nothing before a widget is given";

    overlay->hilightWidget(&framed);
    EXPECT_EQ(pixel(framedTop), QColor(0, 200, 0));
    EXPECT_EQ(pixel(framedContentsTop), QColor(200, 0, 0));
    EXPECT_EQ(pixel(windowTop), QColor(0, 0, 200));

    overlay->hilightWidget(&plain);
    EXPECT_EQ(pixel(plainTop), QColor(0, 200, 0));
    EXPECT_EQ(pixel(plainContentsTop), QColor(Qt::black)) << "no contents rectangle of its own";
    EXPECT_EQ(pixel(framedTop), QColor(Qt::black));
    EXPECT_EQ(pixel(windowTop), QColor(0, 0, 200));

    overlay->hilightWidget(nullptr);
    EXPECT_EQ(pixel(plainTop), QColor(Qt::black));
}

} // namespace
} // namespace tessarine::test
