// Both players of the PLAYER page against the loopback server: each player's single-media page
// describes the media on that player's own preview, and without the server every player shows
// an empty feed with its controls off, coming back with the server's state on reconnection.
#include "player_page_fixture.h"
#include "support/feed_picture_drop.h"
#include "support/patience.h"

#include "common/commands/invokecommands.h"
#include "common/dragdrop/mediamimedata.h"
#include "common/media/guimediaslot.h"
#include "common/media/medialibraryprovider.h"
#include "common/mediaviews/mediagrid.h"
#include "common/mediaviews/medialisting.h"
#include "common/mediaviews/mediamenu.h"
#include "common/mediaviews/mediapanelwidget.h"
#include "common/mediaviews/mediaslotpanel.h"
#include "common/models/mediapropertiesmodel.h"
#include "common/models/playlisteditormodel.h"
#include "common/models/singlemediamodel.h"
#include "common/player/feedwidget.h"
#include "common/player/feedwidgetfooter.h"
#include "common/player/feedwidgetheader.h"
#include "common/player/mediatimecodewidget.h"
#include "common/player/playbackcontrols.h"
#include "common/player/playbackpreview.h"
#include "common/player/playerwidget.h"
#include "common/player/serverlinkstate.h"
#include "common/player/takebutton.h"
#include "common/playlists/playlistcontainer.h"
#include "common/playlists/playlisteditor.h"
#include "common/playlists/playlistview.h"
#include "common/playlists/playlistwidget.h"
#include "common/widgets/elidedlabel.h"
#include "common/widgets/fixedpushbuttons.h"
#include "common/widgets/seekslider.h"
#include "common/widgets/seekslidermarkers.h"
#include "common/widgets/zvlabel.h"
#include "common/widgets/zvlistview.h"

#include <QtCore/QMimeData>
#include <QtGui/QDropEvent>
#include <QtQml/QJSValue>
#include <QtQuick/QQuickItem>
#include <QtTest/QAbstractItemModelTester>

namespace tessarine::test {
namespace {

constexpr auto kPreview = PlaybackViewMode::Preview;
constexpr auto kProgram = PlaybackViewMode::Program;

std::string feedPath(int player, PlaybackViewMode mode) {
    return "/device/players/" + std::to_string(player) +
           (mode == kPreview ? "/preview" : "/program");
}

class PlayerPagePlayersTest : public PlayerPageTest {
protected:
    // The page with both players' panes, on a linked session.
    void showPage() {
        ASSERT_NO_FATAL_FAILURE(connectAndLoad());
        ASSERT_NO_FATAL_FAILURE(makePage(3600, 1400));
        ASSERT_TRUE(waitFor([&] { return page->count() == 3 && columnsMade(); })) << page->count();
        // The demo library has arrived and the server has probed its clips.
        ASSERT_TRUE(waitFor([&] {
            const auto bars = session->mediaLibraryProvider()->slot(SlotIdentifier{1, 2});
            return bars && bars->getDuration() > 0;
        })) << "the demo library did not arrive";
    }
    // The pane of a player, looked up anew: a reconnection makes new ones.
    PlayerWidget* player(int index) const {
        return index + 1 < page->count() ? page->widget(index + 1)->findChild<PlayerWidget*>()
                                         : nullptr;
    }
    FeedWidget* feed(int index, PlaybackViewMode mode) const {
        PlayerWidget* widget = player(index);
        if (!widget)
            return nullptr;
        return mode == kPreview ? widget->previewFeed() : widget->programFeed();
    }
    void play(int player, PlaybackViewMode mode, int collection, int slot) {
        auto* command = new PlayMediaCommand();
        ASSERT_TRUE(command->initialize(mode == kPreview, player, collection, slot));
        session->executeCommand(command);
        const std::string url =
            "core://collections/" + std::to_string(collection) + "/slots/" + std::to_string(slot);
        ASSERT_TRUE(waitFor([&] {
            return property(feedPath(player, mode) + "/properties/media") == url;
        })) << url
            << " never played on " << feedPath(player, mode);
    }
    // The operator's drop of a library slot on a feed's picture.
    static void dropSlot(FeedWidget& widget, const GuiMediaSlot& slot) {
        testing::dropOnFeedPicture(
            widget,
            createMimeData({slot.toJson()}, MimeItemCategory::MediaItems, MediaItemType::Slot));
    }
    static QString headerAddress(const FeedWidget& widget) {
        return widget.header()->mediaAddressLabel()->text();
    }
    static QString headerName(const FeedWidget& widget) {
        return widget.header()->mediaNameLabel()->fullText();
    }
    static QAbstractButton* button(const FeedWidget& widget, const char* suffix) {
        return widget.findChild<QAbstractButton*>(
            QLatin1String(widget.mode() == kPreview ? "preview" : "program") +
            QLatin1String(suffix));
    }
    // One value of a single-media page's list ("Name:", "Collection:").
    static QString described(const PlayerWidget& widget, const char* name) {
        MediaSlotPanel* page = widget.previewPlaylist()->singleMedia();
        MediaPropertiesModel* model = page ? page->propertiesModel() : nullptr;
        if (!model)
            return QStringLiteral("<no page>");
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (model->data(index, MediaPropertiesModel::NameRole).toString() ==
                QLatin1String(name))
                return model->data(index, MediaPropertiesModel::ValueRole).toString();
        }
        return QStringLiteral("<no row>");
    }
    // The slot the page's adjustments act on, as its QML scene sees it.
    static QString adjustedSlot(const PlayerWidget& widget) {
        MediaSlotPanel* page = widget.previewPlaylist()->singleMedia();
        QQuickItem* root = page ? page->rootObject() : nullptr;
        const QVariant value = root ? root->property("slot") : QVariant();
        QObject* slot = value.canConvert<QJSValue>() ? value.value<QJSValue>().toQObject()
                                                     : value.value<QObject*>();
        return slot ? slot->property("name").toString() : QString();
    }
};

TEST_F(PlayerPagePlayersTest, EachPlayersSingleMediaPageDescribesItsOwnPreview) {
    ASSERT_NO_FATAL_FAILURE(showPage());
    ASSERT_NO_FATAL_FAILURE(play(0, kPreview, 1, 1));
    // Slot 2 dropped on the second player's picture, as the operator drags it from the grid.
    const auto bars = session->mediaLibraryProvider()->slot(SlotIdentifier{1, 2});
    ASSERT_NE(bars, nullptr);
    ASSERT_NO_FATAL_FAILURE(dropSlot(*feed(1, kPreview), *bars));
    ASSERT_TRUE(waitFor([&] {
        return property(feedPath(1, kPreview) + "/properties/media") ==
               "core://collections/1/slots/2";
    })) << property(feedPath(1, kPreview) + "/properties/media");

    PlayerWidget* first = player(0);
    PlayerWidget* second = player(1);
    struct Case {
        const char* name;
        PlayerWidget* widget;
        const char* header;
        const char* media;
        const char* collection;
    };
    const auto check = [&](const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_TRUE(waitFor([&] {
                return headerName(*c.widget->previewFeed()) == QLatin1String(c.media) &&
                       described(*c.widget, "Name:") == QLatin1String(c.media) &&
                       adjustedSlot(*c.widget) == QLatin1String(c.media);
            })) << headerName(*c.widget->previewFeed()).toStdString()
                << " / " << described(*c.widget, "Name:").toStdString() << " / "
                << adjustedSlot(*c.widget).toStdString();
            EXPECT_EQ(headerAddress(*c.widget->previewFeed()), QLatin1String(c.header));
            EXPECT_EQ(described(*c.widget, "Collection:"), QLatin1String(c.collection));
        }
    };
    check({{"first", first, "1-1:", "Countdown", "1: Demo clips, slot 1"},
           {"second", second, "1-2:", "Colour bars", "1: Demo clips, slot 2"}});
    // The first player's page keeps the program's own description; the second's is an item
    // model like it.
    MediaSlotPanel* secondPage = second->previewPlaylist()->singleMedia();
    EXPECT_NE(secondPage->propertiesModel(),
              first->previewPlaylist()->singleMedia()->propertiesModel());
    EXPECT_EQ(secondPage->rootObject()->property("propertiesModel").value<QObject*>(),
              secondPage->propertiesModel());
    QAbstractItemModelTester tester(secondPage->propertiesModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Each follows its own player's later changes, and only those.
    ASSERT_NO_FATAL_FAILURE(play(1, kPreview, 1, 4));
    check({{"second after its change", second, "1-4:", "Loop", "1: Demo clips, slot 4"},
           {"first unchanged", first, "1-1:", "Countdown", "1: Demo clips, slot 1"}});
    ASSERT_NO_FATAL_FAILURE(play(0, kPreview, 1, 3));
    check({{"first after its change", first, "1-3:", "Tone 1 kHz", "1: Demo clips, slot 3"},
           {"second unchanged", second, "1-4:", "Loop", "1: Demo clips, slot 4"}});
}

// A feed as gone with its server: no media named, no picture, no state shown, nothing to press.
void expectNoFeed(const FeedWidget& widget) {
    EXPECT_FALSE(widget.isServerLinked());
    EXPECT_EQ(widget.header()->mediaAddressLabel()->text(), QString());
    EXPECT_EQ(widget.header()->mediaNameLabel()->fullText(), QString());
    EXPECT_TRUE(widget.preview()->picture().isNull());
    EXPECT_FALSE(widget.playbackControls()->isEnabled());
    // The slider takes no seek: its playhead is gone.
    EXPECT_FALSE(widget.seekSlider()->playhead()->isVisibleTo(widget.seekSlider()));
    EXPECT_FALSE(widget.footer()->isEnabled());
    if (widget.header()->muteButton())
        EXPECT_FALSE(widget.header()->muteButton()->isEnabled());
    const char* prefix = widget.mode() == kPreview ? "preview" : "program";
    for (const char* state :
         {"-PlaybackControls-Play", "-PlaybackControls-Pause", "-PlaybackControls-Stop"}) {
        auto* found =
            widget.findChild<QAbstractButton*>(QLatin1String(prefix) + QLatin1String(state));
        ASSERT_NE(found, nullptr) << state;
        EXPECT_FALSE(found->isChecked()) << state;
    }
}

TEST_F(PlayerPagePlayersTest, WithoutTheServerPlayersShowNoFeedAndComeBackWithIt) {
    ASSERT_NO_FATAL_FAILURE(showPage());
    // As the main window does while the link is up.
    session->subscribePreview(QStringLiteral("127.0.0.1"));
    struct Case {
        const char* name;
        // Ends the link; the server may keep its state or start afresh.
        std::function<void()> lose;
        std::function<void()> bringBack;
    };
    const std::vector<Case> cases = {
        {"the operator disconnects", [&] { provider->disconnectServer(); },
         [] {
         }},
        // Killed: the link is lost, not closed.
        {"the server is killed and starts again",
         [&] {
             server->kill();
             server.reset();
         },
         [&] {
             startServer();
         }},
    };
    // Pictures are waited for on the first link only: after a new subscription the preview
    // stream may be slow to send a paused feed's frames again, which is not these panels' say.
    bool firstLink = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(play(0, kPreview, 1, 1));
        ASSERT_NO_FATAL_FAILURE(play(1, kProgram, 1, 2));
        ASSERT_TRUE(waitFor([&] {
            return headerName(*feed(0, kPreview)) == QLatin1String("Countdown") &&
                   headerName(*feed(1, kProgram)) == QLatin1String("Colour bars") &&
                   (!firstLink || (!feed(0, kPreview)->preview()->picture().isNull() &&
                                   !feed(1, kProgram)->preview()->picture().isNull()));
        })) << "the players never showed their feeds: \""
            << headerName(*feed(0, kPreview)).toStdString() << "\" on player 0's preview, \""
            << headerName(*feed(1, kProgram)).toStdString() << "\" on player 1's program";
        firstLink = false;
        ASSERT_TRUE(feed(0, kPreview)->playbackControls()->isEnabled());

        c.lose();
        ASSERT_TRUE(waitFor([&] {
            return provider->connectionStatus() ==
                   sessionConnection::ConnectionStatus::Disconnected;
        }));
        session->unsubscribePreview();
        // The panes stay (the replica keeps the last scene), showing nothing of it.
        ASSERT_EQ(page->count(), 3);
        for (int index : {0, 1}) {
            for (PlaybackViewMode mode : {kPreview, kProgram}) {
                SCOPED_TRACE(feedPath(index, mode));
                ASSERT_NO_FATAL_FAILURE(expectNoFeed(*feed(index, mode)));
            }
            EXPECT_FALSE(player(index)->takeControls()->takeButton()->isEnabled()) << index;
        }

        ASSERT_NO_FATAL_FAILURE(c.bringBack());
        ASSERT_NO_FATAL_FAILURE(connectAndLoad());
        session->subscribePreview(QStringLiteral("127.0.0.1"));
        ASSERT_TRUE(waitFor([&] { return page->count() == 3 && player(1); }));
        // The new scene makes the panes anew, their columns a few turns later; the feeds link
        // once both the new scene and the news of the connection are there. What is not linked
        // yet is named; a wait that gives up ends the test.
        const auto notLinked = [&]() -> std::string {
            for (int index : {0, 1}) {
                for (PlaybackViewMode mode : {kPreview, kProgram}) {
                    const std::string path = feedPath(index, mode);
                    const std::string media = property(path + "/properties/media");
                    const FeedWidget* widget = feed(index, mode);
                    if (!widget)
                        return path + ": no feed panel";
                    if (!widget->isServerLinked() || widget->mediaAddress().toStdString() != media)
                        return path + ": linked " + std::to_string(widget->isServerLinked()) +
                               ", media \"" + widget->mediaAddress().toStdString() +
                               "\" where the server plays \"" + media + "\"";
                }
                if (!player(index) || !player(index)->takeControls()->takeButton()->isEnabled())
                    return "player " + std::to_string(index) + ": take button off";
            }
            return {};
        };
        std::string waiting;
        ASSERT_TRUE(waitFor([&] {
            waiting = notLinked();
            return waiting.empty();
        })) << waiting;
        // Each feed shows what the server's says it plays.
        for (int index : {0, 1}) {
            for (PlaybackViewMode mode : {kPreview, kProgram}) {
                SCOPED_TRACE(feedPath(index, mode));
                const std::string media = property(feedPath(index, mode) + "/properties/media");
                FeedWidget* widget = feed(index, mode);
                ASSERT_NE(widget, nullptr);
                EXPECT_TRUE(widget->isServerLinked());
                EXPECT_EQ(widget->mediaAddress().toStdString(), media);
            }
            EXPECT_TRUE(player(index)->takeControls()->takeButton()->isEnabled()) << index;
        }
        // What the server plays from now on shows, its picture taken again.
        ASSERT_TRUE(waitFor([&] {
            return session->mediaLibraryProvider()->slot(SlotIdentifier{1, 4}) != nullptr;
        }));
        ASSERT_NO_FATAL_FAILURE(play(1, kPreview, 1, 4));
        FeedWidget* backup = feed(1, kPreview);
        ASSERT_TRUE(waitFor([&] {
            return headerName(*backup) == QLatin1String("Loop") &&
                   !backup->preview()->isSuspended() && backup->playbackControls()->isEnabled() &&
                   backup->seekSlider()->playhead()->isVisibleTo(backup->seekSlider());
        })) << headerName(*backup).toStdString()
            << ", picture " << !backup->preview()->picture().isNull() << ", suspended "
            << backup->preview()->isSuspended() << ", controls "
            << backup->playbackControls()->isEnabled() << ", linked " << backup->isServerLinked();
        EXPECT_TRUE(backup->footer()->isEnabled());
        EXPECT_TRUE(button(*backup, "-PlaybackControls-Play")->isChecked() ||
                    button(*backup, "-PlaybackControls-Pause")->isChecked() ||
                    button(*backup, "-PlaybackControls-Stop")->isChecked());
    }
}

// The new connection's scene and the news of the connection reach the GUI thread by different
// ways; on a loaded machine the scene was seen first, while the status still read
// Disconnected, and the players then never showed their feeds again. A state made between two
// of the steps (a pane's columns, made a few turns after the pane) ends as one made before.
TEST_F(PlayerPagePlayersTest, TheLinkIsUpOnceTheNewSceneAndTheConnectionAreBothThereInEitherOrder) {
    const auto status = [&](const char* slot) {
        ASSERT_TRUE(QMetaObject::invokeMethod(provider, slot, Qt::DirectConnection,
                                              Q_ARG(QString, QStringLiteral("127.0.0.1"))));
    };
    const auto sceneLoaded = [&] {
        ASSERT_TRUE(QMetaObject::invokeMethod(provider, "sceneLoadingFinished",
                                              Qt::DirectConnection));
    };
    const auto lost = [&] {
        ASSERT_TRUE(QMetaObject::invokeMethod(provider, "onDisconnected", Qt::DirectConnection,
                                              Q_ARG(QString, QStringLiteral("127.0.0.1")),
                                              Q_ARG(bool, true)));
    };
    struct Case {
        const char* name;
        std::vector<std::function<void()>> steps;
        bool linked;
    };
    const std::vector<Case> cases = {
        {"scene, then connecting and connected",
         {sceneLoaded, [&] { status("onConnecting"); }, [&] { status("onConnected"); }}, true},
        {"connecting, scene, connected",
         {[&] { status("onConnecting"); }, sceneLoaded, [&] { status("onConnected"); }}, true},
        {"connecting, connected, scene",
         {[&] { status("onConnecting"); }, [&] { status("onConnected"); }, sceneLoaded}, true},
        {"connected without a scene yet",
         {[&] { status("onConnecting"); }, [&] { status("onConnected"); }}, false},
        {"a scene, then the link ends before it is up",
         {sceneLoaded, [&] { status("onConnecting"); }, lost, [&] { status("onConnecting"); },
          [&] { status("onConnected"); }},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(provider->connectionStatus(), sessionConnection::ConnectionStatus::Disconnected);
        // One made before the first step, one after each.
        std::vector<std::unique_ptr<ServerLinkState>> links;
        links.push_back(std::make_unique<ServerLinkState>());
        for (const auto& step : c.steps) {
            ASSERT_NO_FATAL_FAILURE(step());
            links.push_back(std::make_unique<ServerLinkState>());
        }
        for (size_t made = 0; made < links.size(); ++made)
            EXPECT_EQ(links[made]->isLinked(), c.linked) << "made after " << made << " steps";
        if (provider->connectionStatus() != sessionConnection::ConnectionStatus::Disconnected)
            lost();
        for (size_t made = 0; made < links.size(); ++made)
            EXPECT_FALSE(links[made]->isLinked()) << "made after " << made << " steps";
        EXPECT_FALSE(ServerLinkState().isLinked());
    }
}

// Both players' preview editors show the one preview playlist, each pane with a selection of its
// own: the library's media menu places the chosen slot by the pane the operator clicked last, and
// by the pane clicked before once that pane goes.
TEST_F(PlayerPagePlayersTest, TheMediaMenuPlacesMediaByThePaneWorkedIn) {
    ASSERT_NO_FATAL_FAILURE(showPage());
    PlaylistEditorModel* shown = session->previewPlaylistEditorModel();
    shown->setPlaylistNumber(1);
    // The media names of the demo's playlist 1 as the editors show them, top to bottom.
    const auto names = [&] {
        QStringList text;
        for (int row = 0; row < shown->rowCount(); ++row)
            text << shown->index(row, PlaylistModel::MediaColumn).data().toString();
        return text.join(QLatin1Char('|')).toStdString();
    };
    ASSERT_TRUE(waitFor([&] { return names() == "Countdown|Colour bars|Loop"; })) << names();
    const auto table = [&](int pane) -> PlaylistView* {
        PlayerWidget* widget = player(pane);
        return widget ? widget->previewPlaylist()->editor()->container()->list() : nullptr;
    };
    using Row = std::pair<int, int>; // pane, row
    const auto clickRow = [&](Row at) {
        PlaylistView* view = table(at.first);
        ASSERT_TRUE(view && view->isVisible()) << "pane " << at.first;
        const QRect place = view->visualRect(shown->index(at.second, PlaylistModel::MediaColumn));
        ASSERT_TRUE(place.isValid() && view->viewport()->rect().contains(place.center()))
            << "pane " << at.first << " row " << at.second;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
    };
    const auto selects = [&](Row at) {
        PlaylistView* view = table(at.first);
        const QModelIndexList rows = view ? view->selectedRows() : QModelIndexList();
        return rows.size() == 1 && rows.first().row() == at.second;
    };
    MediaListing* listing = page->libraryPanel()->mediaPanel()->collections();
    const QStringList tone{QStringLiteral("core://collections/1/slots/3")};
    const auto closeMenu = [&](MediaMenu* menu) {
        QPointer<MediaMenu> closing(menu);
        menu->hide();
        // The menu deletes itself later: Qt's own wait hands out such deletions at this level.
        ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, testing::patienceMs(10000)));
    };
    // The operator's clicks on entries of the panes, then a right click in the library with the
    // "Tone 1 kHz" slot selected and the insert entry chosen. A library read anew resets the
    // listing and the tables, their selections with them: the steps are taken again until
    // the menu stands over the selections made.
    const auto insert = [&](const std::vector<Row>& clicks, const char* suffix) {
        MediaMenu* menu = nullptr;
        for (int attempt = 0; attempt < 20 && !menu; ++attempt) {
            for (Row at : clicks)
                ASSERT_NO_FATAL_FAILURE(clickRow(at));
            ASSERT_TRUE(waitFor([&] {
                listing->clearSelection();
                return listing->selectSlotNumber(3);
            }));
            Q_EMIT listing->grid()->view()->customContextMenuRequested(QPoint(10, 10));
            ASSERT_TRUE(waitFor([&] {
                menu = listing->findChild<MediaMenu*>();
                return menu && menu->isVisible();
            }));
            bool standing = listing->getSelectedMediaUrls() == tone;
            for (Row at : clicks)
                standing = standing && selects(at);
            if (!standing) {
                ASSERT_NO_FATAL_FAILURE(closeMenu(menu));
                menu = nullptr;
            }
        }
        ASSERT_TRUE(menu) << "the selections never stayed";
        QMenu* entries = menu->insertMenu();
        QAction* chosen =
            entries->findChild<QAction*>(entries->objectName() + QLatin1String(suffix));
        ASSERT_TRUE(chosen);
        ASSERT_TRUE(chosen->isEnabled()) << suffix;
        chosen->trigger();
        ASSERT_NO_FATAL_FAILURE(closeMenu(menu));
    };

    // Clicked in the second pane, then in the first: placed before the first pane's entry.
    ASSERT_NO_FATAL_FAILURE(insert({{1, 0}, {0, 1}}, "-Before-Action"));
    ASSERT_TRUE(waitFor([&] { return names() == "Countdown|Tone 1 kHz|Colour bars|Loop"; }))
        << names();

    // Back in the second pane: after its entry.
    ASSERT_NO_FATAL_FAILURE(insert({{1, 3}}, "-After-Action"));
    ASSERT_TRUE(waitFor([&] {
        return names() == "Countdown|Tone 1 kHz|Colour bars|Loop|Tone 1 kHz";
    })) << names();

    // The second pane goes with its player: the first pane's selection counts again.
    ASSERT_NO_FATAL_FAILURE(clickRow({0, 0}));
    ASSERT_NO_FATAL_FAILURE(clickRow({1, 2}));
    ASSERT_TRUE(selects({0, 0}) && selects({1, 2}));
    ASSERT_TRUE(send(R"([{"op":"remove","path":"/device/players/1"}])"));
    ASSERT_TRUE(waitFor([&] { return page->count() == 2; })) << page->count();
    ASSERT_TRUE(selects({0, 0}));
    ASSERT_NO_FATAL_FAILURE(insert({}, "-Replace-Action"));
    ASSERT_TRUE(waitFor([&] {
        return names() == "Tone 1 kHz|Tone 1 kHz|Colour bars|Loop|Tone 1 kHz";
    })) << names();
}

} // namespace
} // namespace tessarine::test
