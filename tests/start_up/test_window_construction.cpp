// What building the main window shows before the program shows it, and which windows the FILES
// scene makes before anyone asks for them: an extra top-level window (with the GL context and
// native window behind it) flashes on the desktop and costs start-up time. Which pages wait for
// the window's first frame, and what waits for them.
#include "main_window/main_window_fixture.h"

#include "common/files/filesview.h"
#include "common/mediaview/mediaview.h"
#include "common/outputs/outputview.h"
#include "common/player/playerplaybackview.h"
#include "common/shell/showmanager.h"
#include "common/widgets/mainnavigationbar.h"
#include "common/widgets/stackedtabwidget.h"
#include "support/patience.h"

#include <QtCore/QTimer>
#include <QtQuick/QQuickWindow>
#include <QtQuickWidgets/QQuickWidget>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>

namespace tessarine::test {
namespace {

// Records every widget that is shown as a window of its own while it is installed.
class ShownWindows : public QObject {
public:
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    QStringList names;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->isWindow())
                names << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') +
                             widget->objectName();
        }
        return false;
    }
};

using WindowConstruction = MainWindowTest;

TEST_F(WindowConstruction, NothingIsShownAsAWindowOfItsOwnWhileTheWindowIsBuilt) {
    for (const bool drawerOpen : {false, true}) {
        SCOPED_TRACE(drawerOpen ? "drawer stored open" : "drawer stored closed");
        configuration()->setValue(DISCOVERY_DRAWER_EXPANDED, drawerOpen);
        std::unique_ptr<MainWindow> built;
        {
            ShownWindows shown;
            built = std::make_unique<MainWindow>();
            EXPECT_TRUE(shown.names.isEmpty())
                << "shown before the window: " << shown.names.join(", ").toStdString();
        }
        // The drawer still shows itself, inside the window, with its scene.
        ASSERT_TRUE(built->discoveryPanel()->rootObject());
        EXPECT_FALSE(built->discoveryPanel()->isWindow());
        EXPECT_FALSE(built->discoveryPanel()->isHidden());
        built->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(built.get()));
        EXPECT_TRUE(built->discoveryPanel()->isVisible());
        EXPECT_EQ(built->discoveryPanel()->window(), built.get());
    }
}

// The FILES scene, loaded with the window, makes its import dialogs and tool-tip windows when
// they are first wanted, not with the scene.
TEST_F(WindowConstruction, TheFilesSceneMakesNoWindowUntilOneIsWanted) {
    ASSERT_NO_FATAL_FAILURE(makeWindow());
    auto* files = qobject_cast<FilesView*>(window->page(MainWindow::FilesTab));
    ASSERT_TRUE(files);
    QQuickItem* scene = files->quickWidget()->rootObject();
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->findChildren<QQuickWindow*>().size(), 0);
}

// No page is built with the window: the PLAYER page, current from the start, follows its first
// frame, then the others, each in a turn of the event loop of its own (built together they held
// the window for a third of a second), each in its tab with its scene, the PLAYER page staying
// current.
TEST_F(WindowConstruction, ThePagesAreBuiltAfterTheFirstFrameOneATurn) {
    auto built = std::make_unique<MainWindow>();
    EXPECT_FALSE(built->findChild<PlayerPlaybackView*>());
    EXPECT_FALSE(built->findChild<OutputView*>());
    EXPECT_FALSE(built->findChild<FilesView*>());
    EXPECT_FALSE(built->findChild<MediaView*>());
    EXPECT_EQ(built->tabs()->count(), 4);
    EXPECT_EQ(built->tabs()->currentIndex(), MainWindow::PlayerTab);
    // A timer of the test's own, as the window's other timers and its input, gets its turn
    // between two pages: each of its ticks sees at most one page more than the tick before.
    const auto pagesBuilt = [&] {
        return int(bool(built->findChild<PlayerPlaybackView*>())) +
               int(bool(built->findChild<OutputView*>())) +
               int(bool(built->findChild<FilesView*>())) +
               int(bool(built->findChild<MediaView*>()));
    };
    QList<int> seen;
    QTimer ticks;
    ticks.setInterval(0);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (seen.isEmpty() || seen.last() != pagesBuilt())
            seen << pagesBuilt();
    });
    ticks.start();
    built->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(built.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty() && seen.last() == 4; },
                                tessarine::testing::patienceMs(10000)));
    ticks.stop();
    for (qsizetype i = 1; i < seen.size(); ++i)
        EXPECT_EQ(seen[i] - seen[i - 1], 1)
            << "pages built between two ticks, after " << seen[i - 1] << " built";
    EXPECT_EQ(seen.first(), 0) << "no page built before the first frame";
    auto* player = built->findChild<PlayerPlaybackView*>();
    auto* files = built->findChild<FilesView*>();
    auto* media = built->findChild<MediaView*>();
    ASSERT_TRUE(player && files && media);
    EXPECT_EQ(built->tabs()->widget(MainWindow::PlayerTab), player);
    EXPECT_EQ(built->tabs()->widget(MainWindow::FilesTab), files);
    EXPECT_EQ(built->tabs()->widget(MainWindow::MediaTab), media);
    auto* outputs = qobject_cast<ZvSplitter*>(built->tabs()->widget(MainWindow::OutputsTab));
    ASSERT_TRUE(outputs);
    EXPECT_TRUE(outputs->findChild<OutputView*>());
    EXPECT_TRUE(files->quickWidget()->rootObject());
    EXPECT_TRUE(media->quickWidget()->rootObject());
    EXPECT_EQ(built->tabs()->count(), 4);
    EXPECT_EQ(built->tabs()->currentIndex(), MainWindow::PlayerTab);
    EXPECT_TRUE(player->isVisible());
    EXPECT_FALSE(files->isVisible());

    // A tab chosen later shows its page at once.
    built->navigationBar()->setActiveTab(MainWindow::FilesTab);
    EXPECT_EQ(built->tabs()->currentWidget(), files);
    EXPECT_TRUE(files->isVisible());
}

// A tab chosen while the start builds the pages: its page is not built by the choice, in the
// turn that may hold a step of the start too, but comes next in the start's steps, made and
// placed in turns of their own; it becomes current once placed, so the tab never shows a page
// not there yet.
TEST_F(WindowConstruction, ATabChosenDuringTheStartGetsItsPageNextInTurnsOfItsOwn) {
    auto built = std::make_unique<MainWindow>();
    QStringList order;
    const auto note = [&](bool there, const char* name) {
        if (there && !order.contains(QLatin1String(name)))
            order << QLatin1String(name);
    };
    bool chosen = false;
    bool mediaAtTheChoice = true;
    int placeholderShown = 0;
    QTimer ticks;
    ticks.setInterval(0);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        note(built->findChild<PlayerPlaybackView*>(), "PLAYER");
        note(built->findChild<OutputView*>(), "OUTPUTS");
        note(built->findChild<FilesView*>(), "FILES");
        note(built->findChild<MediaView*>(), "MEDIA");
        if (built->tabs()->currentIndex() == MainWindow::MediaTab &&
            !qobject_cast<MediaView*>(built->tabs()->currentWidget()))
            ++placeholderShown;
        if (!chosen && order == QStringList{QStringLiteral("PLAYER")}) {
            chosen = true;
            built->navigationBar()->setActiveTab(MainWindow::MediaTab);
            mediaAtTheChoice = bool(built->findChild<MediaView*>());
        }
    });
    ticks.start();
    built->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(built.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return built->hasStarted(); },
                                tessarine::testing::patienceMs(10000)));
    ticks.stop();
    ASSERT_TRUE(chosen) << "the PLAYER page was never seen alone";
    EXPECT_FALSE(mediaAtTheChoice) << "the page was built in the turn of the choice";
    EXPECT_EQ(placeholderShown, 0) << "ticks with the MEDIA tab current before its page";
    EXPECT_EQ(order.join(QLatin1Char(' ')).toStdString(), "PLAYER MEDIA OUTPUTS FILES");
    auto* media = built->findChild<MediaView*>();
    ASSERT_TRUE(media);
    EXPECT_EQ(built->tabs()->currentWidget(), media);
    EXPECT_EQ(built->tabs()->indexOf(media), int(MainWindow::MediaTab));
    EXPECT_TRUE(media->isVisible());
    EXPECT_TRUE(media->quickWidget()->rootObject());
    EXPECT_EQ(built->tabs()->count(), 4);
}

// The show manager's six dialogs are not made with the window (they were a tenth of its
// construction) but in a turn of the start after its first frame, once each; one wanted before
// then is made at once.
TEST_F(WindowConstruction, TheShowDialogsAreMadeInTheStartNotWithTheWindow) {
    const QStringList names = {"clearShowDialog",  "revertShowDialog", "saveShowDialog",
                               "exportShowDialog", "importShowDialog", "confirmImportDialog"};
    const auto made = [&] {
        QStringList found;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (names.contains(widget->objectName()))
                found << widget->objectName();
        found.sort();
        return found;
    };
    auto built = std::make_unique<MainWindow>();
    EXPECT_TRUE(made().isEmpty()) << made().join(", ").toStdString();
    built->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return built->hasStarted(); },
                                tessarine::testing::patienceMs(10000)));
    QStringList all = names;
    all.sort();
    EXPECT_EQ(made(), all);
    built.reset();
    EXPECT_TRUE(made().isEmpty()) << "gone with the window";

    built = std::make_unique<MainWindow>();
    built->showManager()->handleClearShow();
    EXPECT_EQ(made(), all);
    QWidget* clear = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("clearShowDialog"))
            clear = widget;
    ASSERT_TRUE(clear);
    EXPECT_TRUE(clear->isVisible());
    clear->close();
    built->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return built->hasStarted(); },
                                tessarine::testing::patienceMs(10000)));
    EXPECT_EQ(made(), all) << "not made twice";
}

// A page wanted before the first frame (its tab chosen, or asked for by name) is built then, in
// its place; the others still wait.
TEST_F(WindowConstruction, APageWantedBeforeTheFirstFrameIsBuiltThen) {
    auto built = std::make_unique<MainWindow>();
    built->navigationBar()->setActiveTab(MainWindow::MediaTab);
    auto* media = built->findChild<MediaView*>();
    ASSERT_TRUE(media);
    EXPECT_EQ(built->tabs()->currentWidget(), media);
    EXPECT_EQ(built->tabs()->indexOf(media), int(MainWindow::MediaTab));
    EXPECT_FALSE(built->findChild<FilesView*>());
    auto* files = qobject_cast<FilesView*>(built->page(MainWindow::FilesTab));
    ASSERT_TRUE(files);
    EXPECT_EQ(built->tabs()->indexOf(files), int(MainWindow::FilesTab));
    EXPECT_EQ(built->page(MainWindow::FilesTab), files) << "built once";
    EXPECT_EQ(built->tabs()->currentWidget(), media);
    EXPECT_EQ(built->tabs()->count(), 4);
}

// The connection asked for on the command line is made once every page is there to follow it
// from its start.
TEST_F(WindowConstruction, TheDeferredConnectFindsEveryPageBuilt) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    auto built = std::make_unique<MainWindow>();
    built->setConnectionProvider(provider());
    bool pagesAtConnecting = false;
    QSignalSpy connecting(provider(), &ConnectionProvider::serverConnecting);
    QObject context;
    QObject::connect(provider(), &ConnectionProvider::serverConnecting, &context, [&] {
        pagesAtConnecting = built->findChild<PlayerPlaybackView*>() &&
                            built->findChild<OutputView*>() && built->findChild<FilesView*>() &&
                            built->findChild<MediaView*>();
    });
    built->show();
    built->autoConnect(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(
        QTest::qWaitFor([] { return isStatus(sessionConnection::ConnectionStatus::Connected); },
                        tessarine::testing::patienceMs(20000)));
    EXPECT_EQ(connecting.size(), 1);
    EXPECT_TRUE(pagesAtConnecting);
}

} // namespace
} // namespace tessarine::test
