// The single media controls against the loopback server: "ADD TO PLAYLIST" adds the media the
// preview plays to the end of the playlist chosen, through one model however often it is used,
// and is disabled while the preview plays no media; the add area hides while the preview plays
// a playlist.
#include "slot_panel_fixture.h"

#include "common/models/playlisteditormodel.h"
#include "common/playlists/singlemediacontrols.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/zvdropdownmenu.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QStackedWidget>

#include <algorithm>

namespace tessarine::test {
namespace {

class SingleMediaControlsOnServer : public SlotPanelServerTest {
protected:
    void SetUp() override {
        SlotPanelServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        controls = std::make_unique<SingleMediaControls>();
        controls->resize(420, 300);
        controls->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controls.get()));
        addButton =
            controls->findChild<PushButton*>(QStringLiteral("singleMediaControls-add-button"));
        chooser = controls->findChild<ZvDropdownMenu*>(
            QStringLiteral("singleMediaControls-playlist-chooser"));
        addArea =
            controls->findChild<QStackedWidget*>(QStringLiteral("singleMediaControls-add-area"));
        ASSERT_TRUE(addButton && chooser && addArea);
    }
    void TearDown() override {
        controls.reset();
        SlotPanelServerTest::TearDown();
    }

    // The media of a playlist's entries on the server in playlist order, as "collection/slot".
    std::string serverMedia(int playlist) const {
        const nlohmann::json entries =
            serverLibrary()["playlists"][std::to_string(playlist)]["entries"];
        std::vector<std::pair<EntryAddress, std::string>> ordered;
        for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
            const std::string& key = entry.key();
            const auto dot = key.find('.');
            const std::string url = entry->value("mediaUrl", "");
            ordered.emplace_back(
                EntryAddress(std::stoi(key.substr(0, dot)), std::stoi(key.substr(dot + 1))),
                url.rfind("core://collections/", 0) == 0 ? url.substr(19) : url);
        }
        std::sort(ordered.begin(), ordered.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string text;
        for (const auto& [address, media] : ordered)
            text += (text.empty() ? "" : " ") + media;
        return text;
    }
    // The entries of a playlist on the server, as address=slot number.
    std::string serverEntries(int playlist) const {
        const nlohmann::json entries =
            serverLibrary()["playlists"][std::to_string(playlist)]["entries"];
        std::string text;
        for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
            const std::string url = entry->value("mediaUrl", "");
            text += (text.empty() ? "" : " ") + entry.key() + "=" +
                    (url.rfind("core://collections/", 0) == 0 ? url.substr(19) : url);
        }
        return text;
    }
    // Opens the chooser with the add button and picks the row whose text begins with prefix.
    void addToPlaylist(const QString& prefix) {
        ASSERT_TRUE(addButton->isEnabled());
        QTest::mouseClick(addButton, Qt::LeftButton);
        ASSERT_EQ(addArea->currentIndex(), 1);
        ASSERT_TRUE(waitFor([&] { return chooser->view()->isVisible(); }));
        EXPECT_EQ(chooser->currentIndex(), -1);
        const int row = chooser->findText(prefix, Qt::MatchStartsWith);
        ASSERT_GE(row, 0) << prefix.toStdString();
        QAbstractItemView* view = chooser->view();
        const QModelIndex index = view->model()->index(row, chooser->modelColumn());
        // Chosen with the keys, as the pointer may reach the list before it is laid out.
        view->setCurrentIndex(index);
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return addArea->currentIndex() == 0; }));
    }

    std::unique_ptr<SingleMediaControls> controls;
    PushButton* addButton = nullptr;
    ZvDropdownMenu* chooser = nullptr;
    QStackedWidget* addArea = nullptr;
};

TEST_F(SingleMediaControlsOnServer,
       AddsThePreviewsMediaAtTheEndOfTheChosenPlaylistThroughOneModel) {
    ASSERT_NO_FATAL_FAILURE(playSlotOnPreview(1, 4));
    ASSERT_TRUE(waitFor([&] { return addButton->isEnabled(); }));
    EXPECT_EQ(controls->currentMediaUrl(), QStringLiteral("core://collections/1/slots/4"));
    ASSERT_EQ(serverEntries(2), "1.0=2/slots/1");
    // The chooser lists the playlists by number.
    ASSERT_GE(chooser->count(), 2);
    EXPECT_TRUE(chooser->itemText(0).startsWith(QStringLiteral("1: Show")));
    EXPECT_TRUE(chooser->itemText(1).startsWith(QStringLiteral("2: Stills")));

    ASSERT_NO_FATAL_FAILURE(addToPlaylist(QStringLiteral("2:")));
    ASSERT_TRUE(waitFor([&] { return serverMedia(2) == "2/slots/1 1/slots/4"; }))
        << serverEntries(2);
    ASSERT_NO_FATAL_FAILURE(playSlotOnPreview(1, 3));
    ASSERT_NO_FATAL_FAILURE(addToPlaylist(QStringLiteral("1:")));
    ASSERT_TRUE(waitFor([&] {
        return serverMedia(1) == "1/slots/1 1/slots/2 1/slots/4 1/slots/3";
    })) << serverEntries(1);
    EXPECT_EQ(serverMedia(2), "2/slots/1 1/slots/4");
    // However often media is added, one model does it.
    EXPECT_EQ(controls->findChildren<PlaylistEditorModel*>().size(), 1);
    EXPECT_EQ(libraryPatches().size(), 2u);
}

TEST_F(SingleMediaControlsOnServer, ClosingTheChooserWithoutAChoiceAddsNothing) {
    ASSERT_NO_FATAL_FAILURE(playSlotOnPreview(1, 2));
    ASSERT_TRUE(waitFor([&] { return addButton->isEnabled(); }));
    QTest::mouseClick(addButton, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return chooser->view()->isVisible(); }));
    QTest::keyClick(chooser->view(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return addArea->currentIndex() == 0; }));
    EXPECT_TRUE(addButton->isVisible());
    EXPECT_TRUE(libraryPatches().empty());
}

// Without media there is nothing to add: the button is disabled, and a click on it neither opens
// the chooser nor sends an entry without media.
TEST_F(SingleMediaControlsOnServer, TheAddButtonIsDisabledWhileThePreviewPlaysNoMedia) {
    // A fresh server's preview plays nothing.
    ASSERT_TRUE(waitFor([&] { return previewCell(FeedModel::SourceModeColumn).isValid(); }));
    ASSERT_TRUE(previewMedia().isEmpty()) << previewMedia().toStdString();
    EXPECT_FALSE(addButton->isEnabled());
    EXPECT_TRUE(controls->currentMediaUrl().isEmpty());
    QTest::mouseClick(addButton, Qt::LeftButton);
    EXPECT_EQ(addArea->currentIndex(), 0);
    EXPECT_FALSE(chooser->view()->isVisible());
    EXPECT_TRUE(libraryPatches().empty());

    ASSERT_NO_FATAL_FAILURE(playSlotOnPreview(1, 1));
    ASSERT_TRUE(waitFor([&] { return addButton->isEnabled(); }));
}

TEST_F(SingleMediaControlsOnServer, TheAddAreaHidesWhileThePreviewPlaysAPlaylist) {
    ASSERT_NO_FATAL_FAILURE(playSlotOnPreview(1, 2));
    ASSERT_TRUE(waitFor([&] { return addArea->isVisible(); }));
    ASSERT_NO_FATAL_FAILURE(playEntryOnPreview(1, EntryAddress(1, 0)));
    ASSERT_TRUE(waitFor([&] { return !addArea->isVisible(); }));
    // Position updates of a playing entry change nothing.
    const QString media = controls->currentMediaUrl();
    FeedModel* model = session()->previewFeedModel();
    Q_EMIT model->dataChanged(model->index(0, FeedModel::MediaPositionColumn),
                              model->index(0, FeedModel::MediaPositionColumn));
    EXPECT_FALSE(addArea->isVisible());
    EXPECT_EQ(controls->currentMediaUrl(), media);
    ASSERT_NO_FATAL_FAILURE(playSlotOnPreview(1, 4));
    ASSERT_TRUE(waitFor([&] { return addArea->isVisible(); }));
    EXPECT_EQ(controls->currentMediaUrl(), QStringLiteral("core://collections/1/slots/4"));
}

// Without a server: the edits are shown disabled and the curve labels start on "S curve".
TEST(SingleMediaControls, ShowsTheEditsDisabled) {
    SingleMediaControls controls;
    controls.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&controls));
    for (const char* name :
         {"singleMediaControls-in-point", "singleMediaControls-out-point",
          "singleMediaControls-scale-crop", "singleMediaControls-fade-in",
          "singleMediaControls-fade-out", "singleMediaControls-clear-in-point",
          "singleMediaControls-clear-fade-out", "singleMediaControls-fade-in-curve",
          "singleMediaControls-link-fades"}) {
        auto* widget = controls.findChild<QWidget*>(QLatin1String(name));
        ASSERT_TRUE(widget) << name;
        EXPECT_FALSE(widget->isEnabled()) << name;
    }
    auto* scale =
        controls.findChild<ZvDropdownMenu*>(QStringLiteral("singleMediaControls-scale-crop"));
    ASSERT_TRUE(scale);
    ASSERT_EQ(scale->count(), 8);
    EXPECT_EQ(scale->itemText(0), QStringLiteral("Fit media"));
    EXPECT_EQ(scale->itemData(7).toInt(), 8);
    auto* curve =
        controls.findChild<QWidget*>(QStringLiteral("singleMediaControls-fade-in-curve-label"));
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->property("text").toString(), QStringLiteral("S curve"));

    auto* add = controls.findChild<PushButton*>(QStringLiteral("singleMediaControls-add-button"));
    ASSERT_TRUE(add);
    EXPECT_EQ(add->text(), QStringLiteral("ADD TO PLAYLIST  "));
    EXPECT_EQ(add->layoutDirection(), Qt::RightToLeft);
}

} // namespace
} // namespace tessarine::test
