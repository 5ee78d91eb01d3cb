#pragma once
// The media panel over the session of the media views' fixture: the loopback server's demo
// collections (1 "Demo clips", with an empty position at slot 5 and a slot of infinite duration
// at slot 6, and 2 "Stills"), the playlist fixture's playlists, and the listing's own models
// watched by Qt's model tester in fatal mode. The player page that plays a directly played slot
// is stood in for by what it does: the slot of the relayed index played on the preview feed.
#include "drag_views/media_views_fixture.h"

#include "common/commands/invokecommands.h"
#include "common/mediaviews/mediacollectionheader.h"
#include "common/mediaviews/mediagrid.h"
#include "common/mediaviews/medialist.h"
#include "common/mediaviews/medialisting.h"
#include "common/mediaviews/medialistview.h"
#include "common/mediaviews/mediamenu.h"
#include "common/mediaviews/mediapanelwidget.h"
#include "common/models/collectionselectormodel.h"
#include "common/models/feedmodel.h"
#include "common/models/sortedcollectionselectormodel.h"
#include "common/models/sortedlibrarymodel.h"
#include "common/session/signalrelay.h"
#include "common/widgets/fixediconbuttons.h"
#include "common/widgets/zvbutton.h"
#include "common/widgets/zvdropdownmenu.h"
#include "common/widgets/zvlistview.h"
#include "util/mediautils.h"
#include "support/patience.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedWidget>

#include <memory>
#include <string>
#include <vector>

namespace tessarine::test {

class MediaPanelTest : public MediaViewsTest {
protected:
    void SetUp() override {
        MediaViewsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(serverPatch(R"([{"op": "add", "path": "/collections/2",
            "value": {"name": "Stills", "slots": {
                "1": {"name": "Logo", "contentUrl": "file:///logo.png"},
                "2": {"name": "Black", "contentUrl": "file:///black.png"}}}}])"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return replicaLibrary() == serverLibrary(); },
                                    tessarine::testing::patienceMs(10000)));
        // As for the clips: the pictures and records of the stills come before any view asks.
        MediaDataAggregator* data = session->mediaDataAggregator();
        QSet<QString> records;
        QObject::connect(data, &MediaDataAggregator::metadataChanged, data,
                         [&](const QUrl& url) { records.insert(url.toString()); });
        for (const char* still : {"file:///logo.png", "file:///black.png"}) {
            data->metadata(QUrl(QString::fromLatin1(still)));
            data->thumbnail(QUrl(QString::fromLatin1(still)));
        }
        const bool arrived = QTest::qWaitFor([&] { return records.size() == 2; },
                                             tessarine::testing::patienceMs(20000));
        QObject::disconnect(data, nullptr, data, nullptr);
        ASSERT_TRUE(arrived);
    }
    void TearDown() override {
        testers.clear();
        panel.reset();
        ownListing.reset();
        MediaViewsTest::TearDown();
    }

    // The panel shown at a usable size, its listing on collection 1.
    void showPanel() {
        panel = std::make_unique<MediaPanelWidget>();
        watch(panel->collections());
        panel->resize(900, 700);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return listing()->currentCollectionNumber() == 1; },
                                    tessarine::testing::patienceMs(10000)));
    }
    // A listing of its own, as the cue action dialog makes one.
    void showListing(MediaListingConfig config) {
        ownListing = std::make_unique<MediaListing>(nullptr, config);
        watch(ownListing.get());
        ownListing->resize(700, 600);
        ownListing->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ownListing.get()));
    }
    void watch(MediaListing* l) {
        for (QAbstractItemModel* m : std::initializer_list<QAbstractItemModel*>{
                 l->sortedLibraryModel(), l->collectionSelector(), l->sortedCollectionSelector()})
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                m, QAbstractItemModelTester::FailureReportingMode::Fatal));
    }
    MediaListing* listing() const { return ownListing ? ownListing.get() : panel->collections(); }
    ZvListView* gridView() const { return listing()->grid()->view(); }
    MediaListView* listView() const { return listing()->list()->view(); }
    ZvDropdownMenu* dropdown() const { return listing()->header()->dropdown(); }

    // The row of the shown collection's slot in the listing's own model.
    QModelIndex shownSlot(int slot, int column = 0) const {
        return listing()->sortedLibraryModel()->index(slot - 1, column,
                                                      listing()->list()->getRoot());
    }
    void selectSlots(std::initializer_list<int> slots) {
        listing()->clearSelection();
        for (int s : slots)
            ASSERT_TRUE(listing()->selectSlotNumber(s)) << s;
    }
    // "c/s c/s" of the selected slots, in selection order.
    std::string selectedText() const {
        std::string text;
        for (const SlotIdentifier& id : listing()->getSelectedSlotIds())
            text += (text.empty() ? "" : " ") + std::to_string(id.collection) + "/" +
                    std::to_string(id.slot);
        return text;
    }
    std::string dropdownText() const {
        std::string text;
        for (int row = 0; row < dropdown()->count(); ++row)
            text += (row ? "|" : "") + dropdown()->itemText(row).toStdString();
        return text;
    }

    // The media menu the listing popped up, once it shows.
    MediaMenu* shownMenu() {
        MediaMenu* menu = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                menu = listing()->findChild<MediaMenu*>();
                return menu && menu->isVisible();
            },
            tessarine::testing::patienceMs(5000));
        return shown ? menu : nullptr;
    }
    // Closes a shown menu and lets it go.
    void closeMenu(MediaMenu* menu) {
        QPointer<MediaMenu> watched(menu);
        menu->hide();
        ASSERT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); },
                                    tessarine::testing::patienceMs(5000)));
    }
    static QAction* action(const QMenu* menu, const char* suffix) {
        return menu->findChild<QAction*>(menu->objectName() + QLatin1String(suffix));
    }

    // What the player page does with a relayed direct play: the slot of the index on preview.
    void standInForThePlayerPage() {
        QObject::connect(session->signalRelay(), &SignalRelay::directPlay, session,
                         [this](const QModelIndex& index) {
                             relayed.append(index);
                             const MediaAddress at = media::MediaUtils::parseCollectionIndex(index);
                             auto* command = new PlayMediaCommand();
                             if (!command->initialize(true, 0, at.collection, at.slot)) {
                                 delete command;
                                 return;
                             }
                             session->executeCommand(command);
                         });
    }
    QString previewMedia() const {
        FeedModel* feed = session->previewFeedModel();
        return feed->index(0, FeedModel::MediaColumn).data().toString();
    }

    std::unique_ptr<MediaPanelWidget> panel;
    std::unique_ptr<MediaListing> ownListing;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    QList<QPersistentModelIndex> relayed;
};

} // namespace tessarine::test

namespace tessarine::test {

// "number:name[address=slot ...]" of one playlist as the library holds it; "none" without it.
inline std::string onePlaylist(const nlohmann::json& library, const std::string& number) {
    if (!library.is_object() || !library.contains("playlists") ||
        !library["playlists"].contains(number))
        return "none";
    nlohmann::json one;
    one["playlists"][number] = library["playlists"][number];
    return digest(one, "playlists");
}

} // namespace tessarine::test
