// Every page and dialog of the program, connected to the demo's server, at each text size the
// configuration offers and at the smallest and the largest usual window: every text shows
// whole, nothing covers it, and no two texts run together. Pictures of each state go to
// build/screenshots/layout/ for people to look at.
#include "text_walk.h"

#include "main_window/main_window_fixture.h"
#include "shell/window_picture.h"
#include "support/namespaced_servers.h"
#include "support/patience.h"
#include "support/text_size_scope.h"

#include "common/mediaviews/mediapanelwidget.h"
#include "common/player/mediatimecodewidget.h"
#include "common/notifications/notification.h"
#include "common/notifications/notificationmanagerimpl.h"
#include "common/notifications/notificationpresenter.h"
#include "common/notifications/notificationstatusbar.h"
#include "common/shell/statusbar.h"
#include "common/widgets/stackedtabwidget.h"
#include "common/outputs/modelinedialog.h"
#include "common/player/feedwidget.h"
#include "common/player/playerwidget.h"
#include "common/player/takecontrols.h"
#include "common/playlists/playlistwidget.h"
#include "common/shell/mainmenu.h"
#include "common/widgets/navbutton.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/switchselect.h"
#include "common/widgets/zvaction.h"
#include "common/widgets/zvdialog.h"
#include "common/widgets/collapse.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtQml/QQmlEngine>
#include <QtQml/QQmlIncubationController>
#include <QtQuickTest/quicktest.h>
#include <QtQuickWidgets/QQuickWidget>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractItemView>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <set>

namespace tessarine::test {
namespace {

struct Look {
    FontSize textSize;
    QSize window;
    const char* name;
    // The window the program opens with nothing stored (window is then its size): where the
    // screen is smaller, or a window manager's frame takes room, it fits the screen instead.
    bool programDefault = false;
};

void PrintTo(const Look& look, std::ostream* out) { *out << look.name; }

const Look kLooks[] = {
    {Small, {1280, 720}, "small_1280x720"},      {Medium, {1280, 720}, "medium_1280x720"},
    {Small, {1920, 1080}, "small_1920x1080"},    {Medium, {1920, 1080}, "medium_1920x1080"},
    {Small, {1500, 700}, "small_default", true}, {Medium, {1500, 700}, "medium_default", true},
};

// Where a widget's text is not under another widget: a click there reaches it.
std::vector<TextFault> coveredTexts(QWidget* window) {
    std::vector<TextFault> faults;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        auto* button = qobject_cast<QAbstractButton*>(widget);
        auto* label = qobject_cast<QLabel*>(widget);
        if ((!button && !label) || !widget->isVisibleTo(window) || widget->isHidden())
            continue;
        const QString text = button ? button->text() : label->text();
        if (text.trimmed().isEmpty())
            continue;
        bool scrollable = false;
        const QRect area = walk::visibleArea(widget, window, &scrollable);
        if (area.isEmpty())
            continue;
        QWidget* top = window->childAt(area.center());
        if (!top || top == widget || widget->isAncestorOf(top) || top->isAncestorOf(widget))
            continue;
        faults.push_back({QStringLiteral("covered by ") + walk::pathOf(top, window),
                          walk::pathOf(widget, window), text});
    }
    return faults;
}

class LayoutWalk : public MainWindowTest, public ::testing::WithParamInterface<Look> {
protected:
    void TearDown() override {
        hideWidgetDialogs();
        MainWindowTest::TearDown();
        servers.reset();
    }

    // The demo's servers: the loopback server playing the demo, and the FTP server on its
    // media, which the FILES and MEDIA pages list.
    void startDemoServers() {
        servers = std::make_unique<testing::NamespacedServers>(folder.file("demo"),
                                                               std::vector<std::string>{"--play-demo"});
        ASSERT_TRUE(servers->ready()) << "the demo's servers did not start";
    }

    // Waits until the window shows a text that ends so (a file of the server's media, say).
    void waitForText(const QString& ending) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (const ShownText& text : shownTexts(window.get()))
                    if (text.text.endsWith(ending))
                        return true;
                return false;
            }, testing::patienceMs(30000)))
            << "no text ending in " << ending.toStdString();
    }

    // Layouts, deferred polish and QML bindings run on the event loop; a popup that rises or
    // sinks is waited for until it stands (or has gone).
    void settle() const {
        for (int i = 0; i < 5; ++i)
            QTest::qWait(0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return popupsAtRest(); }, testing::patienceMs(20000)))
            << "the notification popups do not come to rest";
        // What kept the views from resting, counted over every look: the one that never rests
        // is named with the count of looks.
        std::map<QString, int> unsettled;
        int looks = 0;
        const bool laidOut = QTest::qWaitFor(
            [&] {
                ++looks;
                return qmlViewsLaidOut(&unsettled);
            },
            testing::patienceMs(20000));
        std::vector<std::pair<int, QString>> often;
        for (const auto& [what, count] : unsettled)
            often.emplace_back(count, what);
        std::sort(often.rbegin(), often.rend());
        often.resize(std::min<size_t>(often.size(), 12));
        std::string blockers;
        for (const auto& [count, what] : often)
            blockers += "\n  " + std::to_string(count) + " of " + std::to_string(looks) +
                        " looks: " + what.toStdString();
        EXPECT_TRUE(laidOut) << "the QML views do not finish laying out their items:" << blockers;
    }
    // A QML view makes a list's rows in slices from the event loop and places a row's texts in
    // the polish before its next frame: every frame an operator sees has both done, so the
    // walk reads the view once nothing is left to make or to place. A view of no area draws no
    // frame and shows nothing: its polish waits for a frame that never comes (the status bar's
    // pills while nothing is pending). Where asked, notes each view that has either left, with
    // the items waiting for their polish.
    static bool qmlViewsLaidOut(std::map<QString, int>* unsettled = nullptr) {
        bool laidOut = true;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            for (QQuickWidget* view : top->findChildren<QQuickWidget*>()) {
                if (!view->isVisibleTo(top) || view->size().isEmpty())
                    continue;
                const QString name = walk::nameOf(view) + QStringLiteral(" (") +
                                     view->source().toString() + QLatin1Char(')');
                if (QQuickTest::qIsPolishScheduled(view->quickWindow())) {
                    laidOut = false;
                    if (!unsettled)
                        return false;
                    QStringList polishing;
                    std::function<void(QQuickItem*)> find = [&](QQuickItem* item) {
                        if (QQuickTest::qIsPolishScheduled(item))
                            polishing << walk::pathOfItem(item, QString());
                        for (QQuickItem* child : item->childItems())
                            find(child);
                    };
                    find(view->quickWindow()->contentItem());
                    ++(*unsettled)[name + QStringLiteral(" polishing ") +
                                   polishing.join(QStringLiteral(", "))];
                }
                QQmlIncubationController* incubation =
                    view->engine() ? view->engine()->incubationController() : nullptr;
                if (incubation && incubation->incubatingObjectCount() > 0) {
                    laidOut = false;
                    if (!unsettled)
                        return false;
                    ++(*unsettled)[name + QStringLiteral(": its engine incubates objects")];
                }
            }
        }
        return laidOut;
    }
    bool popupsAtRest() const {
        NotificationPresenter* presenter = window ? window->notificationPresenter() : nullptr;
        if (!presenter || !presenter->rootObject())
            return true;
        int pending = 0;
        for (const auto& notification : NotificationManagerImpl::instance()->notifications())
            pending += notification->isAccepted() ? 0 : 1;
        std::vector<QQuickItem*> shown;
        std::function<void(QQuickItem*)> find = [&](QQuickItem* item) {
            if (item->objectName() == QLatin1String("notification-popup"))
                shown.push_back(item);
            for (QQuickItem* child : item->childItems())
                find(child);
        };
        find(presenter->rootObject());
        if (static_cast<int>(shown.size()) != std::min(pending, 1))
            return false;
        for (QQuickItem* popup : shown)
            if (walk::effectiveOpacity(popup) < 1)
                return false;
        return true;
    }

    // Walks a window in the state it is in, keeps its faults under the state's name and saves
    // its picture.
    void check(QWidget* shown, const QString& state) {
        settle();
        const QString name = QString::fromLatin1(GetParam().name) + QLatin1Char('-') + state;
        savePicture(pictureOf(*shown), QStringLiteral(LAYOUT_SCREENSHOT_DIR), name);
        std::vector<TextFault> found = textFaults(shownTexts(shown));
        for (TextFault& covered : coveredTexts(shown))
            found.push_back(covered);
        if (!found.empty())
            faults[name.toStdString()] = describe(found);
    }

    // Walks a page as it opens, and again with its panels scrolled to their ends where they
    // scroll: what lies below their fold must show whole too.
    void checkPage(const QString& state) {
        check(window.get(), state);
        checkSidewaysWheel(state);
        if (!scrollPanels(true))
            return;
        check(window.get(), state + QStringLiteral("-end"));
        scrollPanels(false);
    }

    // Scrolls the panels of the window to their ends or back to their starts, the lists of its
    // QML views too (the timecode panel's list holds a card with a table for each cue group);
    // not the widget tables, whose rows are alike. Answers whether any moved.
    bool scrollPanels(bool toEnd) {
        bool moved = false;
        for (QScrollArea* area : window->findChildren<QScrollArea*>()) {
            QScrollBar* bar = area->verticalScrollBar();
            if (!area->isVisibleTo(window.get()) || bar->maximum() <= bar->minimum())
                continue;
            const int target = toEnd ? bar->maximum() : bar->minimum();
            moved = moved || bar->value() != target;
            bar->setValue(target);
        }
        std::function<void(QQuickItem*)> scroll = [&](QQuickItem* item) {
            if (!item->isVisible())
                return;
            const qreal height = item->height();
            const qreal contentHeight = item->property("contentHeight").toReal();
            if (item->inherits("QQuickFlickable") && contentHeight > height + kSlack) {
                const qreal origin = item->property("originY").toReal();
                const qreal target = toEnd ? origin + contentHeight - height : origin;
                moved = moved || std::abs(item->property("contentY").toReal() - target) > kSlack;
                item->setProperty("contentY", target);
            }
            for (QQuickItem* child : item->childItems())
                scroll(child);
        };
        for (QQuickWidget* quick : window->findChildren<QQuickWidget*>())
            if (quick->rootObject() && quick->isVisibleTo(window.get()))
                scroll(quick->rootObject());
        return moved;
    }

    // The same for a dialog written in QML, a window of its own.
    void check(QQuickWindow* shown, const QString& state) {
        settle();
        const QString name = QString::fromLatin1(GetParam().name) + QLatin1Char('-') + state;
        savePicture(shown->grabWindow(), QStringLiteral(LAYOUT_SCREENSHOT_DIR), name);
        const std::vector<TextFault> found = textFaults(shownTexts(shown));
        if (!found.empty())
            faults[name.toStdString()] = describe(found);
    }

    // Opens a QML dialog by an action and walks it once it is shown and laid out.
    void checkQmlDialog(const std::function<void()>& open, const QString& state) {
        const std::set<QQuickWindow*> before = shownQmlWindows();
        open();
        QQuickWindow* dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (QQuickWindow* shown : shownQmlWindows())
                    if (!before.count(shown) && shown->contentItem() &&
                        !shown->contentItem()->childItems().isEmpty())
                        dialog = shown;
                return dialog != nullptr;
            }, testing::patienceMs(10000)))
            << "no dialog for " << state.toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        check(dialog, state);
        dialog->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, testing::patienceMs(10000)));
    }

    template <typename T> T* child(const char* name) const {
        auto* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    template <typename T> std::vector<T*> children(const char* name) const {
        std::vector<T*> found;
        for (T* widget : window->findChildren<T*>(QString::fromLatin1(name)))
            found.push_back(widget);
        return found;
    }

    void selectTab(const char* button) {
        auto* tab = child<PushButton>(button);
        ASSERT_NE(tab, nullptr);
        QTest::mouseClick(tab, Qt::LeftButton);
    }

    // The demo's players with their media: the feed headers name it and the durations are in.
    void waitForDemo() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return player()->count() >= 3; }, testing::patienceMs(30000)))
            << "no pane for each of the demo's two players";
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto names = window->findChildren<ElidedLabel*>(
                    QRegularExpression(QStringLiteral("FeedWidget-Header-MediaName$")));
                if (names.size() < 4)
                    return false;
                for (ElidedLabel* label : names)
                    if (label->fullText().isEmpty())
                        return false;
                return true;
            }, testing::patienceMs(30000)))
            << "the feeds do not name the demo's media";
    }

    template <typename T> T* shownDialog() const {
        T* found = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (auto* dialog = qobject_cast<T*>(widget); dialog && dialog->isVisible())
                        found = dialog;
                if (!found)
                    for (T* dialog : window->findChildren<T*>())
                        if (dialog->isVisible())
                            found = dialog;
                return found != nullptr;
            }, testing::patienceMs(10000)));
        return found;
    }

    // Where a table, a list or a panel is wider than its view, the sideways wheel over it (a
    // tilting wheel's buttons 6 and 7) scrolls it, in widgets and in QML alike.
    void checkSidewaysWheel(const QString& state) {
        QWidget* top = window.get();
        // One notch of button 7 over a QML view: its scene hands it to the item under the
        // pointer first, and what that leaves goes on to the items around it.
        const auto wheelRight = [](QQuickWidget* quick, QPoint at) {
            QWheelEvent wheel(QPointF(at), QPointF(quick->mapToGlobal(at)), QPoint(),
                              QPoint(-120, 0), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(quick, &wheel);
        };
        // A widget table takes the wheel over its cells itself, which it paints on its viewport.
        for (QAbstractItemView* area : top->findChildren<QAbstractItemView*>()) {
            QScrollBar* bar = area->horizontalScrollBar();
            if (!area->isVisibleTo(top) || bar->maximum() <= bar->minimum())
                continue;
            bool scrolled = false;
            const QRect seen = walk::visibleArea(area->viewport(), top, &scrolled);
            if (seen.isEmpty())
                continue;
            const int before = bar->value();
            bar->setValue(bar->minimum());
            QWheelEvent wheel(QPointF(area->viewport()->mapFrom(top, seen.center())),
                              QPointF(top->mapToGlobal(seen.center())), QPoint(), QPoint(-120, 0),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(area->viewport(), &wheel);
            const std::string under = walk::pathOf(area->viewport(), top).toStdString();
            EXPECT_GT(bar->value(), bar->minimum())
                << state.toStdString() << ": the sideways wheel over " << under
                << " does not scroll " << walk::pathOf(area, top).toStdString();
            bar->setValue(before);
        }
        for (QQuickWidget* quick : top->findChildren<QQuickWidget*>()) {
            if (!quick->rootObject() || !quick->isVisibleTo(top) || quick->isHidden())
                continue;
            bool scrolled = false;
            const QRect area = walk::visibleArea(quick, top, &scrolled);
            if (area.isEmpty())
                continue;
            const QPointF origin(quick->mapTo(top, QPoint(0, 0)));
            std::function<void(QQuickItem*, QRectF)> visit = [&](QQuickItem* item, QRectF clip) {
                if (!item->isVisible() || item->opacity() <= 0.01)
                    return;
                const QRectF at = item->mapRectToScene(item->boundingRect()).translated(origin);
                if (item->clip())
                    clip &= at;
                const qreal width = item->width();
                if (item->inherits("QQuickFlickable") &&
                    item->property("contentWidth").toReal() > width + 1 && !clip.isEmpty()) {
                    const qreal start = item->property("originX").toReal();
                    const qreal before = item->property("contentX").toReal();
                    item->setProperty("contentX", start);
                    wheelRight(quick, quick->mapFrom(top, clip.center().toPoint()));
                    EXPECT_GT(item->property("contentX").toReal(), start + kSlack)
                        << state.toStdString() << ": the sideways wheel does not scroll "
                        << walk::pathOfItem(item, walk::pathOf(quick, top)).toStdString();
                    item->setProperty("contentX", before);
                }
                for (QQuickItem* child : item->childItems())
                    visit(child, clip);
            };
            visit(quick->rootObject(), QRectF(area));
        }
    }

    // Every feed of every open player pane shows its title, its times and its buttons whole:
    // inside the window, not cut by its pane's edge and under no other card. A pane folded to
    // its strip shows no feed; answers how many panes are open.
    int checkFeedsWhole(const QString& state) {
        QWidget* top = window.get();
        int open = 0;
        for (PlayerWidget* pane : top->findChildren<PlayerWidget*>()) {
            if (!pane->isVisibleTo(top))
                continue;
            ++open;
            for (FeedWidget* feed : {pane->previewFeed(), pane->programFeed()}) {
                const QString mode = feed->property("mode").toString();
                for (QWidget* part : feed->findChildren<QWidget*>()) {
                    auto* label = qobject_cast<QLabel*>(part);
                    const bool shown = qobject_cast<QAbstractButton*>(part) ||
                                       (label && !label->text().trimmed().isEmpty());
                    if (!shown || part->isHidden() || !part->isVisibleTo(top) ||
                        part->width() <= 0 || part->height() <= 0)
                        continue;
                    const QRect whole(part->mapTo(top, QPoint(0, 0)), part->size());
                    bool scrolled = false;
                    const QRect seen = walk::visibleArea(part, top, &scrolled);
                    const QString what = mode + QStringLiteral(" feed's ") +
                                         walk::nameOf(part) + QStringLiteral(" \"") +
                                         (label ? label->text() : QString()) +
                                         QStringLiteral("\"");
                    EXPECT_EQ(seen, whole)
                        << state.toStdString() << ": " << what.toStdString() << " at "
                        << rectText(whole) << " shows only " << rectText(seen);
                    const QRect inner = whole.adjusted(1, 1, -1, -1);
                    for (const QPoint point : {inner.center(), inner.topLeft(), inner.topRight(),
                                               inner.bottomLeft(), inner.bottomRight()}) {
                        QWidget* over = top->childAt(point);
                        if (!seen.contains(point) || !over || over == part ||
                            part->isAncestorOf(over))
                            continue;
                        ADD_FAILURE() << state.toStdString() << ": " << what.toStdString()
                                      << " lies under " << walk::pathOf(over, top).toStdString();
                        break;
                    }
                }
            }
        }
        EXPECT_GE(open, 1) << state.toStdString() << ": no player pane is open";
        return open;
    }

    // The timecode panel's cues show their label, start time and action in the list's view, at
    // the list's start: an operator reads and edits them without scrolling sideways.
    void checkCuesInReach(const QString& state) {
        auto* view = window->findChild<QQuickWidget*>(QStringLiteral("timecodeView"));
        ASSERT_TRUE(view && view->rootObject()) << "no timecode panel";
        settle();
        // The cue tables are delegates of the group list: found in the item tree.
        std::vector<QQuickItem*> lists;
        std::function<void(QQuickItem*)> find = [&](QQuickItem* item) {
            if (item->objectName() == QLatin1String("cueListView") && item->isVisible())
                lists.push_back(item);
            for (QQuickItem* child : item->childItems())
                find(child);
        };
        find(view->rootObject());
        int cells = 0;
        for (QQuickItem* list : lists) {
            list->setProperty("contentX", list->property("originX"));
            const QRectF edges = list->mapRectToScene(list->boundingRect());
            std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
                const QString column = item->property("propertyName").toString();
                if (item->isVisible() && item->property("accessibleText").isValid() &&
                    (column == QLatin1String("label") || column == QLatin1String("timecodeString") ||
                     column == QLatin1String("action"))) {
                    ++cells;
                    const QRectF cell = item->mapRectToScene(item->boundingRect());
                    EXPECT_TRUE(cell.left() + kSlack >= edges.left() &&
                                cell.right() <= edges.right() + kSlack)
                        << state.toStdString() << ": the " << column.toStdString()
                        << " cell of the cue \"" << item->property("accessibleText").toString().toStdString()
                        << "\" lies at x " << cell.left() << " to " << cell.right()
                        << ", the list at " << edges.left() << " to " << edges.right();
                }
                for (QQuickItem* child : item->childItems())
                    visit(child);
            };
            visit(list);
        }
        EXPECT_GT(cells, 0) << state.toStdString() << ": the demo's cue groups show no cue";
    }

    // The drawer opened (or closed) as the operator does, once it has stopped growing.
    void setDrawerOpenAndWait(bool open) {
        ASSERT_NO_FATAL_FAILURE(setDrawerOpen(open));
        int last = -1;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const int now = drawer()->width();
                const bool still = now == last;
                last = now;
                QTest::qWait(50);
                return still && (open ? now > 100 : now < 100);
            }, testing::patienceMs(10000)))
            << "the drawer does not settle";
        settle();
    }

    // Resized as the operator does, with a window manager's frame where one runs.
    void resizeWindow(QSize size) {
        window->resize(size);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->size() == size; },
                                    testing::patienceMs(10000)))
            << "the window is " << window->width() << "x" << window->height() << ", not "
            << size.width() << "x" << size.height();
        // The page fits its panes once the splitter has laid them out.
        for (int i = 0; i < 3; ++i)
            QTest::qWait(0);
        settle();
    }

    // Which panes of the PLAYER page are open: the library first, then each player's.
    std::vector<bool> openPanes() const {
        std::vector<bool> open;
        for (int i = 0; i < player()->count(); ++i) {
            auto* pane = qobject_cast<Collapse*>(player()->widget(i));
            open.push_back(pane && pane->isExpanded());
        }
        return open;
    }

    // With the library open, each player pane shows both of its feeds whole without being
    // scrolled sideways: during a show the operator watches Program and cannot hunt for it.
    void checkFeedsInView() {
        auto* library = window->findChild<MediaTimecodeWidget*>();
        ASSERT_NE(library, nullptr);
        ASSERT_TRUE(library->isVisibleTo(window.get()) && library->width() > 0)
            << "the library panel is not open";
        checkPanesWhole();
    }
    // Each player pane shows both of its feeds whole without being scrolled sideways.
    void checkPanesWhole() {
        const auto panes = window->findChildren<PlayerWidget*>();
        ASSERT_EQ(panes.size(), 2) << "the demo has two players";
        for (int i = 0; i < panes.size(); ++i) {
            auto* scroll = panes[i]->findChild<QScrollArea*>(QStringLiteral("playerScrollArea"));
            ASSERT_NE(scroll, nullptr);
            const QScrollBar* bar = scroll->horizontalScrollBar();
            EXPECT_TRUE(bar->isHidden() || bar->maximum() == 0)
                << "player " << i + 1 << " scrolls sideways by up to " << bar->maximum() << " px";
            const QWidget* viewport = scroll->viewport();
            for (const FeedWidget* feed : {panes[i]->previewFeed(), panes[i]->programFeed()}) {
                const QRect shown(feed->mapTo(viewport, QPoint(0, 0)), feed->size());
                EXPECT_TRUE(viewport->rect().contains(shown))
                    << "player " << i + 1 << "'s "
                    << feed->property("mode").toString().toStdString() << " feed lies at x "
                    << shown.left() << " to " << shown.right() << ", its viewport is "
                    << viewport->width() << " px wide";
            }
        }
    }

    // The timecode generator's START, PAUSE and STOP lie in sight in the library's timecode
    // panel, or the panel scrolls to them.
    // The MEDIA page lists the demo's collections, as the PLAYER page's library does.
    void checkCollectionsListed() {
        auto* view = window->findChild<QQuickWidget*>(QStringLiteral("mediaViewWidget"));
        ASSERT_TRUE(view && view->rootObject()) << "no MEDIA page";
        auto* browser =
            view->rootObject()->findChild<QQuickItem*>(QStringLiteral("collections-browser"));
        ASSERT_NE(browser, nullptr);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return browser->property("collectionCount").toInt() >= 2; },
                            testing::patienceMs(10000)))
            << "the MEDIA page lists " << browser->property("collectionCount").toInt()
            << " collections";
        auto* none =
            view->rootObject()->findChild<QQuickItem*>(QStringLiteral("noCollectionsInfo"));
        EXPECT_TRUE(!none || !none->isVisible()) << "the MEDIA page says \"No collections\"";
    }

    // The timecode panel's parts (title, timecode and offset, cue groups, generator) stand one
    // below the other, and each keeps its texts and fields inside itself: on a low panel, or
    // at a text size whose fields are higher than their rows, none is drawn over its neighbour.
    void checkTimecodePartsApart(const QString& state) {
        auto* view = window->findChild<QQuickWidget*>(QStringLiteral("timecodeView"));
        ASSERT_TRUE(view && view->rootObject()) << "no timecode panel";
        QQuickItem* root = view->rootObject();
        settle();
        const char* const names[] = {"timecodeViewTitle", "timecodeRow", "cueView",
                                     "internalTimecodeControls"};
        QString above;
        qreal bottom = -1;
        int shown = 0;
        for (const char* name : names) {
            auto* part = root->findChild<QQuickItem*>(QString::fromLatin1(name));
            if (!part || !part->isVisible())
                continue;
            ++shown;
            const QRectF place = part->mapRectToItem(root, part->boundingRect());
            EXPECT_GE(place.top() + kSlack, bottom)
                << state.toStdString() << ": " << name << " starts at " << place.top()
                << " px, over " << above.toStdString() << ", which ends at " << bottom << " px";
            above = QString::fromLatin1(name);
            bottom = place.bottom();
            // What shows of its texts and fields, inside the clips of the items around them.
            std::function<void(QQuickItem*, QRectF)> inside = [&](QQuickItem* item, QRectF clip) {
                if (!item->isVisible() || item->opacity() <= 0.01)
                    return;
                const QRectF at = item->mapRectToItem(root, item->boundingRect());
                if (item->clip())
                    clip &= at;
                const bool text = item->inherits("QQuickText") || item->inherits("QQuickTextInput");
                const QRectF seen = at & clip;
                if (text && !item->property("text").toString().trimmed().isEmpty() &&
                    !seen.isEmpty())
                    EXPECT_TRUE(seen.top() + kSlack >= place.top() &&
                                seen.bottom() <= place.bottom() + kSlack)
                        << state.toStdString() << ": \""
                        << item->property("text").toString().toStdString() << "\" spans "
                        << seen.top() << "-" << seen.bottom() << " px, outside its part " << name
                        << " (" << place.top() << "-" << place.bottom() << " px)";
                for (QQuickItem* child : item->childItems())
                    inside(child, clip);
            };
            inside(part, QRectF(QPointF(0, 0), root->size()));
        }
        EXPECT_EQ(shown, 4) << state.toStdString() << ": the demo's panel shows all four parts";
    }

    void checkGeneratorControlsInReach() {
        auto* view = window->findChild<QQuickWidget*>(QStringLiteral("timecodeView"));
        ASSERT_TRUE(view && view->rootObject()) << "no timecode panel";
        QQuickItem* root = view->rootObject();
        QQuickItem* controls =
            root->findChild<QQuickItem*>(QStringLiteral("internalTimecodeControls"));
        ASSERT_NE(controls, nullptr);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return controls->isVisible(); }, testing::patienceMs(10000)))
            << "the demo's timecode source is the internal generator";
        settle();
        const QRectF place = controls->mapRectToItem(root, controls->boundingRect());
        if (place.bottom() <= root->height() + 0.5)
            return;
        auto* scroller = root->findChild<QQuickItem*>(QStringLiteral("timecodeViewScroller"));
        EXPECT_TRUE(scroller && scroller->property("interactive").toBool() &&
                    scroller->property("contentHeight").toReal() + 0.5 >=
                        controls
                            ->mapRectToItem(scroller->property("contentItem").value<QQuickItem*>(),
                                            controls->boundingRect())
                            .bottom())
            << "the generator's controls end at " << place.bottom() << " px, the panel is "
            << root->height() << " px high and does not scroll to them (parts "
            << root->property("partsHeight").toReal() << ", content "
            << (scroller ? scroller->property("contentHeight").toReal() : -1) << ")";
    }

    // The window with its frame (a window manager's title bar and borders, where one runs)
    // lies in the screen's available area, and has the size asked for where that fits.
    void checkFrameOnScreen(const QSize& asked) {
        const QRect area = window->screen()->availableGeometry();
        EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(window->frameGeometry()); },
                                    testing::patienceMs(10000)))
            << "the window's frame " << rectText(window->frameGeometry())
            << " does not lie in the screen's available area " << rectText(area);
        const QSize decoration = window->frameGeometry().size() - window->size();
        if (area.width() >= asked.width() + decoration.width() &&
            area.height() >= asked.height() + decoration.height())
            EXPECT_EQ(window->size(), asked);
    }
    static std::string rectText(const QRect& r) {
        return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" +
               std::to_string(r.x()) + "+" + std::to_string(r.y());
    }

    std::map<std::string, std::string> faults;
    std::unique_ptr<testing::NamespacedServers> servers;
};

TEST_P(LayoutWalk, EveryTextShowsWholeOnEveryPageAndDialog) {
    const Look look = GetParam();
    TextSizeScope textSize(look.textSize);
    // The demo server is an internal version: its warning is pending, as in the demo.
    NotificationManagerImpl::instance()->clear();
    ASSERT_NO_FATAL_FAILURE(startDemoServers());
    ASSERT_NO_FATAL_FAILURE(connectServer());
    if (look.programDefault) {
        ASSERT_NO_FATAL_FAILURE(makeWindow({std::nullopt, std::nullopt, false}));
        ASSERT_NO_FATAL_FAILURE(checkFrameOnScreen(look.window));
    } else {
        ASSERT_NO_FATAL_FAILURE(makeWindow({look.window, QPoint(0, 0), false}));
        ASSERT_EQ(window->size(), look.window);
    }
    ASSERT_NO_FATAL_FAILURE(waitForDemo());

    // The PLAYER page in each of its tab states.
    ASSERT_NO_FATAL_FAILURE(selectTab("mainNavigationBar-player-button"));
    checkPage(QStringLiteral("player"));
    if (look.window.width() >= 1920) {
        ASSERT_NO_FATAL_FAILURE(checkFeedsInView());
        ASSERT_NO_FATAL_FAILURE(checkCuesInReach(QStringLiteral("player")));
    }
    if (look.programDefault) {
        // The first window shows every feed whole (where the screen holds it: a smaller one
        // keeps to the smaller windows' rule); the library beside the players, opened by the
        // operator, is walked too, the panes then scrolling sideways.
        if (window->size() == look.window)
            ASSERT_NO_FATAL_FAILURE(checkPanesWhole());
        if (player()->isFirstCollapsed())
            player()->expandFirstWidget();
        checkPage(QStringLiteral("player-library"));
        ASSERT_NO_FATAL_FAILURE(checkTimecodePartsApart(QStringLiteral("player-library")));
        ASSERT_NO_FATAL_FAILURE(checkCuesInReach(QStringLiteral("player-library")));
        ASSERT_NO_FATAL_FAILURE(checkGeneratorControlsInReach());
        // The timecode panel with the room the media library leaves when it is folded away:
        // the cue groups' tables in sight.
        auto* library = child<ZvSplitter>("mediaPanelSplitter");
        ASSERT_NE(library, nullptr);
        library->collapseFirstWidget();
        checkPage(QStringLiteral("player-timecode"));
        ASSERT_NO_FATAL_FAILURE(checkTimecodePartsApart(QStringLiteral("player-timecode")));
        library->expandFirstWidget();
    }
    QTest::mouseClick(child<NavButton>("mediaPanelWidget-playlists-button"), Qt::LeftButton);
    checkPage(QStringLiteral("player-playlists"));
    QTest::mouseClick(child<NavButton>("mediaPanelWidget-collections-button"), Qt::LeftButton);
    for (NavButton* tab : children<NavButton>("preview-SingleMedia-Button"))
        QTest::mouseClick(tab, Qt::LeftButton);
    checkPage(QStringLiteral("player-single-media"));
    for (NavButton* tab : children<NavButton>("preview-PlaylistEditor-Button"))
        QTest::mouseClick(tab, Qt::LeftButton);

    // The other pages.
    const std::pair<const char*, const char*> pages[] = {
        {"mainNavigationBar-media-button", "media"},
        {"mainNavigationBar-files-button", "files"},
        {"mainNavigationBar-outputs-button", "outputs"},
    };
    for (const auto& [button, state] : pages) {
        ASSERT_NO_FATAL_FAILURE(selectTab(button));
        // The server's files come over FTP: the pages that list them wait for the demo's.
        if (QByteArray(state) != "outputs")
            waitForText(QStringLiteral(".wav"));
        // The page is made when first opened, after the library came: it shows that library.
        if (QByteArray(state) == "media")
            ASSERT_NO_FATAL_FAILURE(checkCollectionsListed());
        checkPage(QString::fromLatin1(state));
    }

    // The modeline dialog of the first output, in both of its modes.
    auto* edit = window->findChild<QAbstractButton*>(QStringLiteral("editButton"));
    ASSERT_NE(edit, nullptr) << "no output to edit";
    QTest::mouseClick(edit, Qt::LeftButton);
    if (auto* modeline = shownDialog<ModelineDialog>()) {
        check(modeline, QStringLiteral("modeline-auto"));
        // As the operator switches it: the switch's click shows the manual page.
        for (QAbstractButton* mode :
             modeline->findChild<SwitchSelect*>(QStringLiteral("modeline-mode-switch"))
                 ->findChildren<QAbstractButton*>())
            if (mode->text() == QLatin1String("Manual"))
                QTest::mouseClick(mode, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                auto* manual = modeline->findChild<QWidget*>(QStringLiteral("modeline-manual-page"));
                return manual && manual->isVisible();
            }, testing::patienceMs(10000)));
        check(modeline, QStringLiteral("modeline-manual"));
        modeline->hide();
    }

    // The configuration dialog's three pages.
    if (QAction* entry = menuEntry(QStringLiteral("Configuration"))) {
        entry->trigger();
        if (auto* dialog = shownDialog<ZvDialog>()) {
            const char* const pageNames[] = {"configuration-local", "configuration-server",
                                             "configuration-timecode"};
            auto tabs = dialog->findChildren<NavButton*>();
            for (int i = 0; i < 3 && i < tabs.size(); ++i) {
                QTest::mouseClick(tabs[i], Qt::LeftButton);
                check(dialog, QString::fromLatin1(pageNames[i]));
            }
            dialog->hide();
        }
    }
    if (QAction* entry = menuEntry(QStringLiteral("About"))) {
        entry->trigger();
        if (auto* dialog = shownDialog<ZvDialog>()) {
            check(dialog, QStringLiteral("about"));
            dialog->hide();
        }
    }

    // The dialogs written in QML: the notification list, the connect dialog and the
    // network configuration.
    if (QAction* entry = menuEntry(QStringLiteral("Notifications")))
        ASSERT_NO_FATAL_FAILURE(checkQmlDialog([&] { entry->trigger(); },
                                               QStringLiteral("notifications")));
    ASSERT_NO_FATAL_FAILURE(checkQmlDialog([&] { window->serverStatusBar()->connectClicked(); },
                                           QStringLiteral("connect")));
    if (QAction* entry = menuEntry(QStringLiteral("Network configuration")))
        ASSERT_NO_FATAL_FAILURE(checkQmlDialog([&] { entry->trigger(); },
                                               QStringLiteral("network-configuration")));

    std::string report;
    for (const auto& [state, found] : faults)
        report += state + ":\n" + found;
    EXPECT_TRUE(faults.empty()) << report;
}

// The PLAYER page as an operator changes the window around it: the drawer opened and closed,
// the window made wide and then resized back while the players play. At each step every open
// player pane shows its feeds whole, the library folded where it would push a feed out; a
// window resized to a size has the panes a window opened at that size has.
TEST_P(LayoutWalk, EveryFeedStaysWholeAsTheDrawerOpensAndTheWindowIsResized) {
    const Look look = GetParam();
    TextSizeScope textSize(look.textSize);
    NotificationManagerImpl::instance()->clear();
    ASSERT_NO_FATAL_FAILURE(startDemoServers());
    ASSERT_NO_FATAL_FAILURE(connectServer());
    if (look.programDefault)
        ASSERT_NO_FATAL_FAILURE(makeWindow({std::nullopt, std::nullopt, false}));
    else
        ASSERT_NO_FATAL_FAILURE(makeWindow({look.window, QPoint(0, 0), false}));
    ASSERT_NO_FATAL_FAILURE(waitForDemo());
    ASSERT_NO_FATAL_FAILURE(selectTab("mainNavigationBar-player-button"));
    settle();
    const QSize opened = window->size();
    const auto picture = [&](const QString& state) {
        savePicture(pictureOf(*window), QStringLiteral(LAYOUT_SCREENSHOT_DIR),
                    QString::fromLatin1(look.name) + QStringLiteral("-feeds-") + state);
    };
    picture(QStringLiteral("opened"));
    const std::vector<bool> openedPanes = openPanes();
    // At the smallest usual window and at the program's first window both players show whole.
    EXPECT_EQ(checkFeedsWhole(QStringLiteral("opened")), 2);

    ASSERT_NO_FATAL_FAILURE(setDrawerOpenAndWait(true));
    picture(QStringLiteral("drawer"));
    // Even the least window has room for both players beside the drawer: narrow feeds fold
    // their rows and shrink their largest digits rather than fold a player away.
    EXPECT_EQ(checkFeedsWhole(QStringLiteral("drawer open")), 2)
        << "a player pane folded beside the drawer";
    ASSERT_NO_FATAL_FAILURE(setDrawerOpenAndWait(false));
    // The library the drawer closed on a narrow window stays closed.
    EXPECT_EQ(checkFeedsWhole(QStringLiteral("drawer closed again")), 2);

    // Made wide while the demo plays, then resized back.
    const QRect screen = window->screen()->availableGeometry();
    const QSize frame = window->frameGeometry().size() - window->size();
    const QSize wide = QSize(1900, 1000).boundedTo(screen.size() - frame);
    ASSERT_NO_FATAL_FAILURE(resizeWindow(wide));
    picture(QStringLiteral("wide"));
    checkFeedsWhole(QStringLiteral("made wide"));
    ASSERT_NO_FATAL_FAILURE(resizeWindow(opened));
    picture(QStringLiteral("resized"));
    EXPECT_EQ(checkFeedsWhole(QStringLiteral("resized back")), 2);
    EXPECT_EQ(openPanes(), openedPanes)
        << "the resized window's panes differ from those of the window opened at its size";
}

using VersionWarning = MainWindowTest;

// The demo's server is an internal version: its warning stands above the status bar while it
// is pending, the pages give it room instead of lying under it, and once closed it leaves
// neither the room nor an empty pill box behind.
TEST_F(VersionWarning, StandsBesideThePagesAndLeavesNothingOnceClosed) {
    NotificationManagerImpl::instance()->clear();
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(makeWindow({QSize(1280, 720), QPoint(0, 0), false}));
    ASSERT_NO_FATAL_FAILURE(connectServer());
    QSharedPointer<Notification> warning;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const auto& notification : NotificationManagerImpl::instance()->notifications())
                if (notification->title() == QLatin1String("Internal server version"))
                    warning = notification;
            return !warning.isNull();
        }, testing::patienceMs(20000)));
    NotificationPresenter* popups = window->notificationPresenter();
    const auto pagesBottom = [&] {
        return window->tabs()->mapTo(window.get(), QPoint(0, window->tabs()->height())).y();
    };
    const int statusBarTop = window->serverStatusBar()->mapTo(window.get(), QPoint(0, 0)).y();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pagesBottom() <= popups->y(); }, testing::patienceMs(10000)))
        << "the pages end at " << pagesBottom() << ", the popups start at " << popups->y();
    EXPECT_EQ(popups->y() + popups->height(), statusBarTop);
    QWidget* pills = window->serverStatusBar()->findChild<NotificationStatusBar*>();
    ASSERT_NE(pills, nullptr);
    EXPECT_GT(pills->width(), 0);

    // The server here has no storage: its notice may be pending too, and is closed with it.
    warning->setIsAccepted(true);
    for (const auto& notification : NotificationManagerImpl::instance()->notifications())
        notification->setIsAccepted(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pagesBottom() == statusBarTop; }, testing::patienceMs(10000)))
        << "the pages take the room back";
    EXPECT_TRUE(QTest::qWaitFor([&] { return pills->width() == 0; }, testing::patienceMs(10000)))
        << "no empty pill box is left in the status bar";
}

INSTANTIATE_TEST_SUITE_P(AtEachSize, LayoutWalk, ::testing::ValuesIn(kLooks),
                         [](const ::testing::TestParamInfo<Look>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace tessarine::test
