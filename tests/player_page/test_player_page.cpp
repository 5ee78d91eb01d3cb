// The PLAYER page against the loopback server: one pane per server player, following players
// added and removed at the server, splitter sizes kept in the settings file, the library
// panel's collapse button and timecode pane, and media started from the library playing on
// the first player's preview.
#include "player_page_fixture.h"

#include "common/commands/invokecommands.h"
#include "common/config/configuration.h"
#include "common/media/guimediaslot.h"
#include "common/models/medialibrarymodel.h"
#include "common/models/objecttreemodel.h"
#include "common/mediaviews/mediapanelwidget.h"
#include "common/player/feedwidget.h"
#include "common/player/mediatimecodewidget.h"
#include "common/player/playbackpreview.h"
#include "common/player/playerplaybackview.h"
#include "common/player/playerwidget.h"
#include "common/player/takebutton.h"
#include "common/player/takecontrols.h"
#include "common/playlists/playlistwidget.h"
#include "common/session/signalrelay.h"
#include "common/shell/qmlmanager.h"
#include "common/widgets/collapse.h"
#include "common/widgets/iconbutton.h"
#include "common/widgets/fixediconbuttons.h"
#include "common/widgets/titlewidget.h"
#include "common/widgets/zvsplitter.h"

#include "glimvane/core/object.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QSplitterHandle>
#include <functional>
#include <numeric>
#include <QtWidgets/QApplication>

namespace tessarine::test {
namespace {

TEST_F(PlayerPageTest, OnePaneFollowsEachPlayerTheServerHas) {
    ASSERT_NO_FATAL_FAILURE(makePage());
    // Only the library until the server's players arrive.
    EXPECT_EQ(page->count(), 1);
    ASSERT_NO_FATAL_FAILURE(connectAndLoad());
    ASSERT_TRUE(waitFor([&] { return page->count() == 3; })) << page->count();
    EXPECT_EQ(page->widget(0)->findChild<MediaTimecodeWidget*>(), page->libraryPanel());
    EXPECT_EQ(panePlayers(), serverPlayers(2));
    EXPECT_NE(serverPlayers(2)[1], nullptr);

    ASSERT_TRUE(send(R"([{"op":"add","path":"/device/players/2","value":{"name":"Third"}}])"));
    ASSERT_TRUE(waitFor([&] { return page->count() == 4; })) << page->count();
    ASSERT_NE(scene->findObject("/device/players/2"), nullptr);
    EXPECT_EQ(panePlayers(), serverPlayers(3));

    ASSERT_TRUE(send(R"([{"op":"remove","path":"/device/players/2"}])"));
    ASSERT_TRUE(waitFor([&] { return page->count() == 3; })) << page->count();
    EXPECT_EQ(panePlayers(), serverPlayers(2));
}

// The players of a server connected while the page fits its panes (as the window's is, once
// started) come in held back: the first player's pane shows and makes its columns a panel per
// turn of the event loop like any shown pane. Made whole inside the fit, its four panels held
// the window in one turn.
TEST_F(PlayerPageTest, TheFirstPaneOfAFittedPageMakesItsColumnsAPanelPerTurn) {
    ASSERT_NO_FATAL_FAILURE(makePage());
    page->setLibraryMakesWay(true);
    const auto panels = [&] {
        return int(page->findChildren<FeedWidget*>().size() +
                   page->findChildren<PlaylistWidget*>().size());
    };
    // A turn is one pass of the event dispatcher: it wakes once for each.
    int before = panels();
    int most = 0;
    const QMetaObject::Connection turns = QObject::connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, page.get(), [&] {
            const int now = panels();
            most = std::max(most, now - before);
            before = now;
        });
    ASSERT_NO_FATAL_FAILURE(connectAndLoad());
    ASSERT_TRUE(waitFor([&] { return page->count() == 3; })) << page->count();
    auto* first = page->widget(1)->findChild<PlayerWidget*>();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(waitFor([&] { return first->hasColumns() && first->isVisible(); }));
    QObject::disconnect(turns);
    EXPECT_EQ(most, 1) << "panels made in one turn";
    EXPECT_EQ(first->previewFeed()->playerIndex(), 0);
    EXPECT_EQ(first->takeControls()->player(), serverPlayers(1)[0]);
    ASSERT_TRUE(waitFor([&] { return first->width() >= first->columnsWidth(); }))
        << first->width() << " of " << first->columnsWidth();
}

// The operator's drag of a splitter handle from its centre by offset, in two moves.
void dragHandle(QSplitterHandle* handle, QPoint offset) {
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip + offset / 2);
    QTest::mouseMove(handle, grip + offset);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + offset);
}

// Each pane's share of the splitter's room, from its sizes.
std::vector<double> shares(const QList<int>& sizes) {
    const double total = std::accumulate(sizes.begin(), sizes.end(), 0.0);
    std::vector<double> parts;
    for (const int size : sizes)
        parts.push_back(total > 0 ? size / total : 0.0);
    return parts;
}

// The defaults hold at whatever width the page gets, though the panes' least sizes would
// raise defaults given before the page is laid out: 300 : 1200 between the library and the
// players (shared alike), 500 : 200 between each feed and its playlist.
TEST_F(PlayerPageTest, SplitterSizesStartAtTheirDefaults) {
    ASSERT_NO_FATAL_FAILURE(connectAndLoad());
    struct Case {
        const char* splitter;
        std::function<ZvSplitter*(PlayerPlaybackView*)> find;
        std::vector<double> expected;
    };
    const auto player = [](PlayerPlaybackView* view, int pane) {
        return view->widget(pane)->findChild<PlayerWidget*>();
    };
    const std::vector<Case> cases{
        {"page", [](PlayerPlaybackView* view) -> ZvSplitter* { return view; }, {0.2, 0.4, 0.4}},
        {"first preview", [&](auto* view) { return player(view, 1)->previewSplitter(); },
         {5 / 7.0, 2 / 7.0}},
        {"first program", [&](auto* view) { return player(view, 1)->programSplitter(); },
         {5 / 7.0, 2 / 7.0}},
        {"second preview", [&](auto* view) { return player(view, 2)->previewSplitter(); },
         {5 / 7.0, 2 / 7.0}},
        {"second program", [&](auto* view) { return player(view, 2)->programSplitter(); },
         {5 / 7.0, 2 / 7.0}},
    };
    const auto check = [&](const char* when) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.splitter) + " " + when);
            ZvSplitter* splitter = c.find(page.get());
            ASSERT_NE(splitter, nullptr);
            EXPECT_FALSE(splitter->hasStoredConfiguration());
            const std::vector<double> parts = shares(splitter->sizes());
            ASSERT_EQ(parts.size(), c.expected.size());
            for (size_t i = 0; i < parts.size(); ++i)
                EXPECT_NEAR(parts[i], c.expected[i], 0.01)
                    << i << " of " << ::testing::PrintToString(splitter->sizes());
        }
    };
    // Wide enough for the library's least width at a fifth and two players' least widths;
    // tall enough for each feed's least height at five sevenths.
    ASSERT_NO_FATAL_FAILURE(makePage(3600, 1400));
    ASSERT_TRUE(waitFor([&] { return page->count() == 3 && columnsMade(); })) << page->count();
    check("as made");
    // A wider and taller window keeps the proportions.
    page->resize(4400, 1600);
    ASSERT_TRUE(waitFor([&] { return page->width() == 4400; }));
    check("widened");

    // Once the operator moves a handle, the moved sizes stay through a resize.
    dragHandle(page->handle(1), QPoint(200, 0));
    ASSERT_TRUE(page->hasStoredConfiguration());
    const std::vector<double> moved = shares(page->sizes());
    ASSERT_GT(moved[0], 0.21);
    page->resize(4000, 1600);
    ASSERT_TRUE(waitFor([&] { return page->width() == 4000; }));
    EXPECT_GT(shares(page->sizes())[0], 0.21) << ::testing::PrintToString(page->sizes());
}

TEST_F(PlayerPageTest, SplitterSizesAreKept) {
    ASSERT_NO_FATAL_FAILURE(connectAndLoad());
    ASSERT_NO_FATAL_FAILURE(makePage(4000));
    ASSERT_TRUE(waitFor([&] { return page->count() == 3; })) << page->count();
    const QList<int> sizes = page->sizes();
    ZvSplitter* library = page->libraryPanel()->splitter();
    EXPECT_EQ(library->objectName(), QStringLiteral("mediaPanelSplitter"));

    // Moved, both are saved and a new page shows them.
    // The operator drags the handle after the library 200 pixels to the right.
    dragHandle(page->handle(1), QPoint(200, 0));
    const QList<int> moved = page->sizes();
    EXPECT_NE(moved, sizes);
    // Within 50 pixels of the handle: farther, a drag may fold the timecode pane instead.
    dragHandle(library->handle(1), QPoint(0, 40));
    const QList<int> movedLibrary = library->sizes();
    // In the settings file, and a new page starts from them.
    EXPECT_TRUE(stored(QString(), MEDIATIMECODE_SPLITTER).isValid());
    page.reset();
    ASSERT_NO_FATAL_FAILURE(makePage(4000));
    ASSERT_TRUE(waitFor([&] { return page->count() == 3; })) << page->count();
    EXPECT_EQ(page->sizes(), moved);
    EXPECT_EQ(page->libraryPanel()->splitter()->sizes(), movedLibrary);
    EXPECT_TRUE(stored(QString(), PLAYER_SPLITTER_LAYOUT_3).isValid());
}

TEST_F(PlayerPageTest, TheCollapseButtonFoldsTheLibraryAway) {
    ASSERT_NO_FATAL_FAILURE(connectAndLoad());
    ASSERT_NO_FATAL_FAILURE(makePage());
    ASSERT_TRUE(waitFor([&] { return page->count() == 3; })) << page->count();
    auto* button = page->findChild<IconButton*>(QStringLiteral("library-collapse-button"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Collapse panel 'Library'"));
    ASSERT_FALSE(page->isFirstCollapsed());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(page->isFirstCollapsed());
    for (const char* name : {"mediaPanelWidget", "timecodeViewWidget", "mediaPanelSplitter"})
        EXPECT_NE(page->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
}

TEST_F(PlayerPageTest, TheTimecodePaneShowsWhileTheShowHasTimecode) {
    ASSERT_NO_FATAL_FAILURE(connectAndLoad());
    ASSERT_NO_FATAL_FAILURE(makePage());
    ZvSplitter* library = page->libraryPanel()->splitter();
    QWidget* timecodePane = library->widget(1);
    ASSERT_NE(timecodePane, nullptr);
    const auto setTimecode = [&](bool on) {
        return send(
            std::string(
                R"([{"op":"replace","path":"/device/showConfiguration/properties/timecodeEnabled","value":)") +
            (on ? "true" : "false") + "}]");
    };
    ASSERT_TRUE(setTimecode(false));
    ASSERT_TRUE(waitFor([&] { return !timecodePane->isVisible(); }));
    EXPECT_FALSE(library->isFirstCollapsed());
    ASSERT_TRUE(setTimecode(true));
    ASSERT_TRUE(waitFor([&] { return timecodePane->isVisible(); }));
    EXPECT_TRUE(page->libraryPanel()->mediaPanel()->isVisible());
}

TEST_F(PlayerPageTest, MediaStartedFromTheLibraryPlaysOnTheFirstPlayersPreview) {
    ASSERT_NO_FATAL_FAILURE(connectAndLoad());
    ASSERT_NO_FATAL_FAILURE(makePage());
    MediaLibraryModel* library = session->mediaLibraryModel();
    QModelIndex slot;
    // The server refuses a clip its indexer has not described yet, and the page asks once.
    ASSERT_TRUE(waitFor([&] {
        slot =
            library->getSlotIndexFromMediaAddress(QStringLiteral("core://collections/1/slots/2"));
        const std::shared_ptr<GuiMediaSlot> described = library->slotForModelIndex(slot);
        return described && described->getIsPlayable();
    })) << "the clip never became playable";
    const size_t before = linkLines().size();
    session->signalRelay()->handleDirectPlay(slot);
    ASSERT_TRUE(waitFor([&] {
        return property("/device/players/0/preview/properties/media") ==
               "core://collections/1/slots/2";
    })) << property("/device/players/0/preview/properties/media");
    const std::vector<std::string> lines = linkLines();
    ASSERT_GT(lines.size(), before);
    EXPECT_NE(lines[before].find(R"("path":"/device/players/0/preview/methods/playMedia")"),
              std::string::npos)
        << lines[before];

    // A collection row is no slot: nothing is sent.
    warnings.lines.clear();
    session->signalRelay()->handleDirectPlay(slot.parent());
    EXPECT_TRUE(warnings.lines.contains(QStringLiteral("Could not parse collection and index.")))
        << warnings.lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PlayerPageTest, ThePictureShowsTheLibraryBesideEveryPlayer) {
    QFile sheet(QStringLiteral(":/style/zvblue.qss"));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    ASSERT_NO_FATAL_FAILURE(connectAndLoad());
    ASSERT_NO_FATAL_FAILURE(makePage());
    ASSERT_TRUE(waitFor([&] { return page->count() == 3; })) << page->count();
    page->resize(1920, 1000);
    ASSERT_TRUE(waitFor([&] { return columnsMade(); }));
    QCoreApplication::processEvents();
    const QImage picture = page->grab().toImage();
    qApp->setStyleSheet(QString());
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(QStringLiteral(GLIM_TEST_BINARY_DIR "/player_page.png")));
    // Each player's TAKE button is on the picture, inside its pane.
    for (int i = 1; i < page->count(); ++i) {
        auto* controls = page->widget(i)->findChild<TakeControls*>();
        ASSERT_NE(controls, nullptr);
        EXPECT_TRUE(controls->takeButton()->isVisible()) << i;
        const QRect button(controls->takeButton()->mapTo(page.get(), QPoint(0, 0)),
                           controls->takeButton()->size());
        EXPECT_TRUE(page->rect().contains(button)) << i;
    }
}

// A server of more players than even their folded strips have room for, on a window where the
// players are fitted: the first player's pane keeps its columns whole and its pictures in view
// (squeezed alike, every pane was a sliver that showed nothing); the others fold as they come,
// those beyond the room of their strips are held back unshown, and a folded pane makes its
// columns only once it is opened.
struct ManyPlayers {
    int players;
    int width;
};

class PlayersBeyondTheRoom : public PlayerPageTest,
                             public ::testing::WithParamInterface<ManyPlayers> {};

// 60 players on a wide page; 200 on a page where the panes' handles alone take more than the
// room beside the first player (each shown pane brings its handle: with all 200 there, the first
// player's pane was given no width at all).
INSTANTIATE_TEST_SUITE_P(Pages, PlayersBeyondTheRoom,
                         ::testing::Values(ManyPlayers{60, 1600}, ManyPlayers{200, 1200}),
                         [](const ::testing::TestParamInfo<ManyPlayers>& info) {
                             return std::to_string(info.param.players) + "On" +
                                    std::to_string(info.param.width);
                         });

TEST_P(PlayersBeyondTheRoom, TheFirstPlayerStaysWholeBesidePlayersBeyondTheRoomOfTheirStrips) {
    ASSERT_NO_FATAL_FAILURE(connectAndLoad());
    ASSERT_NO_FATAL_FAILURE(makePage(GetParam().width, 900));
    page->setLibraryMakesWay(true);
    ASSERT_TRUE(waitFor([&] { return page->count() == 3; })) << page->count();
    const int kPlayers = GetParam().players;
    std::string adds = "[";
    for (int i = 2; i < kPlayers; ++i)
        adds += std::string(i > 2 ? "," : "") +
                R"({"op":"add","path":"/device/players/-","value":{"name":"P)" + std::to_string(i) +
                R"("}})";
    ASSERT_TRUE(send(adds + "]"));
    ASSERT_TRUE(waitFor([&] { return page->count() == kPlayers + 1; })) << page->count();
    auto* first = page->widget(1)->findChild<PlayerWidget*>();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(waitFor([&] {
        return first->hasColumns() && first->width() >= first->columnsWidth();
    })) << first->width()
        << " of " << first->columnsWidth();
    for (FeedWidget* feed : {first->previewFeed(), first->programFeed()})
        EXPECT_FALSE(feed->preview()->visibleRegion().isEmpty())
            << feed->objectName().toStdString();
    int folded = 0;
    int heldBack = 0;
    Collapse* lastShown = nullptr;
    for (int i = 1; i < page->count(); ++i) {
        auto* wrapper = qobject_cast<Collapse*>(page->widget(i));
        ASSERT_NE(wrapper, nullptr);
        auto* pane = wrapper->findChild<PlayerWidget*>();
        ASSERT_NE(pane, nullptr);
        folded += wrapper->isExpanded() ? 0 : 1;
        // The two panes shown before the others came may have made theirs.
        if (i > 2)
            EXPECT_EQ(pane->hasColumns(), wrapper->isExpanded()) << "pane " << i;
        // Strips beyond the page's room are held back, the last ones, and make nothing.
        if (!wrapper->isVisible()) {
            ++heldBack;
            EXPECT_FALSE(pane->hasColumns()) << "pane " << i;
            continue;
        }
        EXPECT_EQ(heldBack, 0) << "pane " << i << " shown after one held back";
        lastShown = wrapper;
        // Every strip shown whole on the page.
        EXPECT_GE(wrapper->width(), wrapper->titleWidget()->sizeHint().width()) << "pane " << i;
        EXPECT_LE(wrapper->geometry().right(), page->width()) << "pane " << i;
    }
    EXPECT_GE(folded, kPlayers - 2);
    EXPECT_GT(heldBack, 0);

    // Opened by the operator's click on its strip, the last strip shown makes its pane's
    // columns. (Opened by a call, as a fit opens a pane, a fit still due may fold it again.)
    ASSERT_NE(lastShown, nullptr);
    auto* strip = lastShown->findChild<TitleWidget*>();
    ASSERT_NE(strip, nullptr);
    strip->collapseButton()->click();
    auto* lastPane = lastShown->findChild<PlayerWidget*>();
    EXPECT_TRUE(waitFor([&] { return lastPane->hasColumns(); }))
        << "expanded " << lastShown->isExpanded() << ", shown " << lastPane->isVisible();
}

} // namespace
} // namespace tessarine::test
