// The playlist panels of the two feeds against the loopback server: the preview panel's tab bar
// between the playlist editor and the single-media page, the pin that keeps the editor in front
// of direct plays, the session relay's requests, the program panel that has only its editor, and
// a playlist dragged from the playlists tab landing on either panel. Drops are synthesised drag
// events sent where the operator's pointer would be, on the table's viewport (QDrag::exec runs a
// loop of its own); they reach the editor only if nothing in between takes them.
#include "slot_panel/slot_panel_fixture.h"

#include "common/mediaviews/mediaslotpanel.h"
#include "common/mediaviews/playlistrow.h"
#include "common/mediaviews/playlistsmenu.h"
#include "common/mediaviews/playliststab.h"
#include "common/mediaviews/playlistsview.h"
#include "common/models/medialibrarymodel.h"
#include "common/models/mediapropertiesmodel.h"
#include "common/models/playlisteditormodel.h"
#include "common/models/playlistlibrarymodel.h"
#include "common/playlists/playlistcontainer.h"
#include "common/playlists/playlisteditor.h"
#include "common/playlists/playlistview.h"
#include "common/playlists/playlistwidget.h"
#include "common/session/signalrelay.h"
#include "common/shell/qmlmanager.h"
#include "common/widgets/navbutton.h"
#include "common/widgets/navigationbar.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/stackedtabwidget.h"

#include "glimvane/object/scene.h"

#include <QtCore/QMimeData>
#include <QtGui/QDragEnterEvent>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLayout>

#include <memory>

namespace tessarine::test {
namespace {

// The program's one session and QML engine, connected to the loopback server with its demo
// library: playlists 1 "Show" (entries 1, 2, 3) and 2 "Stills" (entry 1).
class PlaylistWidgetOnServer : public SlotPanelServerTest {
protected:
    void SetUp() override {
        SlotPanelServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(waitFor([&] { return session()->playlistLibraryModel()->rowCount() == 2; }));
    }
    void TearDown() override {
        widgets.clear();
        tab.reset();
        SlotPanelServerTest::TearDown();
    }

    static PlaylistEditorModel* previewEditor() { return session()->previewPlaylistEditorModel(); }
    static PlaylistEditorModel* programEditor() { return session()->programPlaylistEditorModel(); }
    static QString programMedia() {
        return session()->sceneObjectProvider()->programFeed()->media();
    }
    // The server takes no media on a feed while its resources are short.
    static bool constrained(const std::string& feed) {
        Variant value;
        return !session()->getScene()->getProperty(
                   "/device/players/0/" + feed + "/properties/resourceConstrained", value) ||
               value.asBool();
    }
    // The addresses of the model's rows, in row order: "1 2 3".
    static std::string rowText(const QAbstractItemModel* model) {
        std::string text;
        for (int row = 0; row < model->rowCount(); ++row)
            text += (row ? " " : "") + model->index(row, 0).data().toString().toStdString();
        return text;
    }

    PlaylistWidget* makePanel(PlaybackViewMode mode) {
        auto panel = std::make_unique<PlaylistWidget>(mode, nullptr);
        panel->resize(900, 500);
        panel->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        widgets.push_back(std::move(panel));
        return widgets.back().get();
    }
    static StackedTabWidget* pages(PlaylistWidget* panel) {
        return panel->findChild<StackedTabWidget*>(QString(), Qt::FindDirectChildrenOnly);
    }
    static QWidget* shownPage(PlaylistWidget* panel) { return pages(panel)->currentWidget(); }
    static NavigationBar* bar(PlaylistWidget* panel) {
        return panel->findChild<NavigationBar*>(QStringLiteral("preview-navigation-bar"));
    }
    static NavButton* tabButton(PlaylistWidget* panel, const char* name) {
        return panel->findChild<NavButton*>(QLatin1String(name));
    }
    static PushButton* pinButton(PlaylistWidget* panel) {
        return panel->findChild<PushButton*>(QStringLiteral("preview-PlaylistEditor-pin-button"));
    }
    static SignalRelay* relay() { return session()->signalRelay(); }
    // What the media listing hands the relay when the operator plays a slot directly.
    static QModelIndex slotIndex() {
        MediaLibraryModel* library = session()->mediaLibraryModel();
        return library->index(0, 0);
    }

    // The drag of a playlist row dropped over the middle of the panel's table, delivered to the
    // table's viewport as the window system would; answers whether the drop was accepted.
    static bool dropOnTable(PlaylistWidget* panel, QMimeData* mime) {
        QWidget* viewport = panel->editor()->container()->list()->viewport();
        const QPoint at = viewport->rect().center();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, actions, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, actions, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(QPointF(at), actions, mime, Qt::LeftButton, Qt::NoModifier);
        drop.setDropAction(Qt::CopyAction);
        QApplication::sendEvent(viewport, &drop);
        return drop.isAccepted();
    }

    std::vector<std::unique_ptr<PlaylistWidget>> widgets;
    std::unique_ptr<PlaylistsTab> tab;
};

TEST_F(PlaylistWidgetOnServer, ThePreviewPanelSwitchesBetweenTheEditorAndTheSingleMediaPage) {
    PlaylistWidget* panel = makePanel(PlaybackViewMode::Preview);
    EXPECT_EQ(panel->property("mode").toString(), "preview");
    EXPECT_EQ(panel->minimumHeight(), 180);
    NavigationBar* tabs = bar(panel);
    ASSERT_NE(tabs, nullptr);
    // The bar sits above the pages.
    EXPECT_EQ(panel->layout()->indexOf(tabs), 0);
    EXPECT_EQ(panel->layout()->indexOf(pages(panel)), 1);
    NavButton* editorTab = tabButton(panel, "preview-PlaylistEditor-Button");
    NavButton* singleTab = tabButton(panel, "preview-SingleMedia-Button");
    ASSERT_NE(editorTab, nullptr);
    ASSERT_NE(singleTab, nullptr);
    EXPECT_EQ(editorTab->text(), "Playlist editor");
    EXPECT_EQ(singleTab->text(), "Single media");

    ASSERT_EQ(pages(panel)->count(), 2);
    EXPECT_EQ(pages(panel)->widget(0), panel->editor());
    EXPECT_EQ(panel->editor()->objectName(), "preview-PlaylistEditor");
    auto* single = qobject_cast<MediaSlotPanel*>(pages(panel)->widget(1));
    ASSERT_NE(single, nullptr);
    // The page is on the one engine; its scene is made once the page is first shown.
    EXPECT_EQ(single->engine(), QMLManager::instance()->engine());
    EXPECT_EQ(single->rootObject(), nullptr);

    // The editor comes first.
    EXPECT_EQ(shownPage(panel), panel->editor());
    EXPECT_EQ(tabs->activeTab(), 0);
    QTest::mouseClick(singleTab, Qt::LeftButton);
    EXPECT_EQ(shownPage(panel), single);
    EXPECT_TRUE(single->isVisible());
    EXPECT_EQ(single->status(), QQuickWidget::Ready);
    ASSERT_NE(single->rootObject(), nullptr);
    EXPECT_EQ(single->rootObject()->property("propertiesModel").value<QObject*>(),
              single->propertiesModel());
    EXPECT_EQ(singleTab->property("selected").toBool(), true);
    EXPECT_EQ(editorTab->property("selected").toBool(), false);
    QTest::mouseClick(editorTab, Qt::LeftButton);
    EXPECT_EQ(shownPage(panel), panel->editor());
    EXPECT_EQ(editorTab->property("selected").toBool(), true);
}

TEST_F(PlaylistWidgetOnServer, DirectPlaysBringTheSingleMediaPageUnlessTheEditorIsPinned) {
    enum class Request { DirectPlay, NavBar, EntryDoubleClick };
    struct Case {
        const char* name;
        // Pin button clicks before the request: 1 pins, 2 pins and unpins again.
        int pinClicks;
        int startTab;
        Request request;
        int navBarTab;
        int shownTab;
    };
    const Case cases[] = {
        {"direct play, not pinned", 0, 0, Request::DirectPlay, 0, 1},
        {"direct play, pinned", 1, 0, Request::DirectPlay, 0, 0},
        {"direct play, pinned, single media already in front", 1, 1, Request::DirectPlay, 0, 1},
        {"direct play, pinned and unpinned again", 2, 0, Request::DirectPlay, 0, 1},
        {"tab 1 asked, pinned", 1, 0, Request::NavBar, 1, 1},
        {"tab 1 asked, not pinned", 0, 0, Request::NavBar, 1, 1},
        {"tab 0 asked from single media, pinned", 1, 1, Request::NavBar, 0, 0},
        {"a tab that does not exist", 0, 1, Request::NavBar, 7, 1},
        {"entry double click, not pinned", 0, 0, Request::EntryDoubleClick, 0, 1},
        {"entry double click, pinned", 1, 0, Request::EntryDoubleClick, 0, 0},
    };
    for (const Case& c : cases) {
        PlaylistWidget* panel = makePanel(PlaybackViewMode::Preview);
        for (int i = 0; i < c.pinClicks; ++i)
            QTest::mouseClick(pinButton(panel), Qt::LeftButton);
        EXPECT_EQ(panel->isPinned(), c.pinClicks == 1) << c.name;
        bar(panel)->setActiveTab(c.startTab);
        switch (c.request) {
        case Request::DirectPlay: relay()->handleDirectPlay(slotIndex()); break;
        case Request::NavBar: relay()->handleSetNavBar(static_cast<uint>(c.navBarTab)); break;
        case Request::EntryDoubleClick: panel->handleEntryDoubleClick(); break;
        }
        EXPECT_EQ(pages(panel)->currentIndex(), c.shownTab) << c.name;
        // The bar marks the page in front.
        EXPECT_EQ(bar(panel)->activeTab(), c.shownTab) << c.name;
        widgets.clear();
    }
}

TEST_F(PlaylistWidgetOnServer, TheProgramPanelHasOnlyItsEditorAndIgnoresTheRelay) {
    // A preview panel beside it follows the same requests.
    PlaylistWidget* preview = makePanel(PlaybackViewMode::Preview);
    PlaylistWidget* program = makePanel(PlaybackViewMode::Program);
    EXPECT_EQ(program->property("mode").toString(), "program");
    EXPECT_EQ(program->minimumHeight(), 180);
    EXPECT_EQ(program->findChild<NavigationBar*>(), nullptr);
    EXPECT_EQ(program->findChild<MediaSlotPanel*>(), nullptr);
    ASSERT_EQ(pages(program)->count(), 1);
    EXPECT_EQ(program->editor()->objectName(), "playlistEditor-program");
    EXPECT_EQ(shownPage(program), program->editor());

    relay()->handleDirectPlay(slotIndex());
    relay()->handleSetNavBar(1);
    program->handleEntryDoubleClick();
    EXPECT_EQ(shownPage(program), program->editor());
    EXPECT_TRUE(program->editor()->isVisible());
    EXPECT_EQ(pages(preview)->currentIndex(), 1);
}

TEST_F(PlaylistWidgetOnServer,
       ASlotPlayedOnPreviewByDropBringsItsPageWhileTheEditorKeepsItsPlaylist) {
    // The feed view's drop of a slot: the slot plays on preview at the server, then the relay
    // asks for the single-media page, pinned or not.
    PlaylistWidget* panel = makePanel(PlaybackViewMode::Preview);
    QTest::mouseClick(pinButton(panel), Qt::LeftButton);
    ASSERT_TRUE(panel->isPinned());
    const unsigned int shown = previewEditor()->playlistNumber();
    ASSERT_TRUE(waitFor([&] { return !constrained("preview"); }));
    previewEditor()->doDirectPlayWithSlot(true, 0, 1, 2);
    ASSERT_TRUE(waitFor([&] { return previewMedia() == "core://collections/1/slots/2"; }))
        << previewMedia().toStdString();
    relay()->handleSetNavBar(1);
    EXPECT_EQ(shownPage(panel), pages(panel)->widget(1));
    EXPECT_EQ(previewEditor()->playlistNumber(), shown);
}

TEST_F(PlaylistWidgetOnServer, APlaylistDraggedFromThePlaylistsTabLandsOnEitherPanel) {
    PlaylistWidget* preview = makePanel(PlaybackViewMode::Preview);
    PlaylistWidget* program = makePanel(PlaybackViewMode::Program);
    tab = std::make_unique<PlaylistsTab>(nullptr, PlaylistTabConfig{});
    tab->resize(520, 640);
    tab->show();
    ASSERT_TRUE(waitFor([&] { return tab->view()->rows().size() == 2; }));
    previewEditor()->setPlaylistNumber(1);
    programEditor()->setPlaylistNumber(2);
    ASSERT_TRUE(waitFor([&] { return !constrained("program"); }));
    const QString programBefore = programMedia();
    const size_t patchesBefore = libraryPatches().size();

    // On preview the playlist is shown, and nothing plays.
    std::unique_ptr<QMimeData> stills(tab->view()->row(2)->createDragData());
    ASSERT_NE(stills, nullptr);
    EXPECT_TRUE(dropOnTable(preview, stills.get()));
    EXPECT_EQ(previewEditor()->playlistNumber(), 2u);
    ASSERT_TRUE(waitFor([&] { return rowText(previewEditor()) == "1"; }))
        << rowText(previewEditor());
    EXPECT_EQ(shownPage(preview), preview->editor());
    EXPECT_FALSE(preview->editor()->isDragging());
    EXPECT_EQ(programEditor()->playlistNumber(), 2u);
    EXPECT_EQ(programMedia(), programBefore);

    // On program it is shown and its first entry plays on program.
    std::unique_ptr<QMimeData> show(tab->view()->row(1)->createDragData());
    ASSERT_NE(show, nullptr);
    EXPECT_TRUE(dropOnTable(program, show.get()));
    EXPECT_EQ(programEditor()->playlistNumber(), 1u);
    ASSERT_TRUE(waitFor([&] { return programMedia() == "core://playlists/1/entries/1.0"; }))
        << programMedia().toStdString() << " was " << programBefore.toStdString();
    EXPECT_EQ(rowText(programEditor()), "1 2 3");
    EXPECT_EQ(previewEditor()->playlistNumber(), 2u);
    // Showing and playing playlists changes no playlist.
    EXPECT_EQ(libraryPatches().size(), patchesBefore);
}

} // namespace
} // namespace tessarine::test
