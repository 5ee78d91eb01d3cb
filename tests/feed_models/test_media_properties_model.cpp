// The single media model and the media properties list over it, as the single-media side panel
// shows them: the media loaded in the preview feed of player 0, described from the session's
// providers and the metadata that the loopback server probed from its demo files.
#include "feed_models_fixture.h"

#include "common/media/abstractplaylistprovider.h"
#include "common/media/guimediaslot.h"
#include "common/media/mediadataaggregator.h"
#include "common/models/mediapropertiesmodel.h"
#include "common/models/singlemediamodel.h"
#include "common/session/guifeed.h"
#include "common/session/sceneobjectprovider.h"
#include "common/shell/qmlmanager.h"

#include "glimvane/media/media_identifiers.h"
#include "glimvane/media/media_slot.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtTest/QSignalSpy>

#include <filesystem>
#include <memory>

namespace tessarine::test {
namespace {

// The names of the list's rows, as the side panel shows them.
const QStringList kNames = {
    "Name:",    "Location:",  "Duration:",   "Width:",        "Height:",       "Aspect:",
    "FPS:",     "Video:",     "Colorspace:", "Pixel Format:", "Avg. bitrate:", "File size:",
    "Audio:",   "",           "Imported:",   "Modified:",     "Playlist:",     "Collection:",
    "Used in:", "Media type:"};

// Every test drives the two models built here on the base fixture's session: source describes one
// media item as a single row of columns, and properties shows that same row turned into a list.
// Setting an identifier on properties passes it on to source, so tests usually set it there and
// read both. The base fixture supplies the session, the server and the waiting helpers.
class MediaPropertiesTest : public FeedModelsTest {
protected:
    void SetUp() override {
        FeedModelsTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so this one
        // would go on and use a session that may not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The list is given a raw pointer to source, so source has to be made first and outlive
        // it.
        source = std::make_unique<SingleMediaModel>(session->mediaDataAggregator(), playlists(),
                                                    libraryProvider());
        properties = std::make_unique<MediaPropertiesModel>(source.get());
        // In Fatal mode a tester aborts the run as soon as a model breaks the item model contract,
        // for instance by a wrong parent or unbalanced reset signals, so each test also checks the
        // models' structure.
        sourceTester = std::make_unique<QAbstractItemModelTester>(
            source.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        propertiesTester = std::make_unique<QAbstractItemModelTester>(
            properties.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    // Takes everything down in reverse order of creation: testers before the models they watch,
    // the list before its source, and both models before the base fixture ends its part. After a
    // skipped SetUp the pointers are null and the resets do nothing.
    void TearDown() override {
        propertiesTester.reset();
        sourceTester.reset();
        properties.reset();
        source.reset();
        FeedModelsTest::TearDown();
    }

    // As the QML manager does: the list shows the media loaded in the preview feed.
    void followPreviewFeed() {
        QPointer<GUIFeed> feed = session->sceneObjectProvider()->previewFeed();
        ASSERT_TRUE(feed);
        // The feed gives its media as a URL string while the list takes an identifier, so every
        // change passes through urlToId.
        auto follow = [this, feed] {
            properties->setMediaId(urlToId(feed->media().toStdString()));
        };
        // The list is the context object of the connection: when TearDown destroys it, the
        // connection goes too, and the lambda can't run with a captured fixture whose list is
        // gone.
        QObject::connect(feed, &GUIFeed::mediaChanged, properties.get(), follow);
        // Media loaded before the connection was made sends no signal any more, so the first
        // identifier is set by hand.
        follow();
    }

    QVariant name(int row) const {
        return properties->data(properties->index(row, 0), MediaPropertiesModel::NameRole);
    }
    // Both roles are read from column 0; the role, not the column, picks name or value. Since the
    // list is the source turned on its side, a column number of SingleMediaModel serves as the row
    // here: value(SingleMediaModel::FpsColumn) reads the FPS row.
    QVariant value(int row) const {
        return properties->data(properties->index(row, 0), MediaPropertiesModel::ValueRole);
    }
    // Waits until the list shows the media of that name.
    bool waitForName(const QString& mediaName) {
        return waitFor([&] { return value(SingleMediaModel::NameColumn) == mediaName; });
    }

    // The server's own metadata record of a demo file, over HTTP.
    nlohmann::json serverMetadata(const std::string& file) {
        const std::string url =
            QUrl::toPercentEncoding("file:///" + QString::fromStdString(file)).toStdString();
        const HttpAnswer answer =
            rawRequest(server->httpPort(), "GET", "/api/core/v1/metadata/?contentUrl=" + url);
        // A fatal assertion needs a function returning void, so a bad status is only recorded here
        // and the parsing still runs.
        EXPECT_EQ(answer.status, 200) << answer.body;
        // With exceptions turned off, a body that is not JSON gives a discarded value, for which
        // is_object() is false.
        return nlohmann::json::parse(answer.body, nullptr, false);
    }
    // Read from the disk and not from the server, so the expected size doesn't depend on what the
    // server reports. A missing file throws.
    qint64 demoFileSize(const std::string& file) const {
        return qint64(std::filesystem::file_size(dataFolder() + "/media/" + file));
    }

    // Members are destroyed in reverse order of declaration, which is the order TearDown uses;
    // keep the models above the testers and source above properties.
    std::unique_ptr<SingleMediaModel> source;
    std::unique_ptr<MediaPropertiesModel> properties;
    std::unique_ptr<QAbstractItemModelTester> sourceTester;
    std::unique_ptr<QAbstractItemModelTester> propertiesTester;
};

// dump() would leave the quotes around a JSON string, so strings are taken out directly. Other
// values keep their JSON form: the number 2 gives "2".
QString text(const nlohmann::json& value) {
    return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

// Compares each row with an expectation taken from the server's metadata record, the file on disk
// or the known demo show, then plays another entry to see the list change by itself.
TEST_F(MediaPropertiesTest, ListsTheTwentyOneRowsOfThePreviewFeedsMedia) {
    ASSERT_NO_FATAL_FAILURE(followPreviewFeed());
    ASSERT_NO_FATAL_FAILURE(playEntry(true, 1, EntryAddress(2, 0)));
    // Two waits, because the feed and the list are filled one after the other: first the feed has
    // to carry the entry, then the list has to show its name.
    ASSERT_TRUE(waitForMedia(preview, kBarsEntry, kPlaylist));
    ASSERT_TRUE(waitForName("Colour bars"));
    // The identifier is that of the playlist entry, not of the slot it plays. That is why the
    // Playlist row is filled below, Collection shows a dash, and Used in names the slot.
    EXPECT_EQ(properties->mediaId(), MediaItemIdentifier(EntryIdentifier(1, EntryAddress(2, 0))));

    const nlohmann::json metadata = serverMetadata("bars.y4m");
    ASSERT_TRUE(metadata.is_object());
    // These are references into metadata, which has to stay alive as long as they are read.
    const nlohmann::json& video = metadata["video"][0];
    const nlohmann::json& container = metadata["container"];
    ASSERT_EQ(properties->rowCount(), 21);
    // The order is that of the source's columns, with one more value than kNames has names. FPS is
    // compared as a number, the other measures as text with their unit. Bitrate and file size both
    // use 1024 as their step but differ in unit names, KiB against kB. An invalid QVariant marks a
    // date that the server knows: its exact text can't be foretold, so the loop skips it and only
    // its form is checked.
    const QList<QVariant> values = {
        "Colour bars",
        "/bars.y4m",
        "2 sec",
        "160 px",
        "90 px",
        "16/9",
        25.0,
        text(video["codec"]).toUpper() + " " + text(video["profileDescription"]),
        video["colorSpace"].is_string() ? text(video["colorSpace"]) : "unknown",
        text(video["pixelFormatDescription"]),
        QLocale().formattedDataSize(video["bitrate"].get<qint64>(), 0, QLocale::DataSizeIecFormat) +
            "/s",
        QLocale().formattedDataSize(demoFileSize("bars.y4m"), 0,
                                    QLocale::DataSizeTraditionalFormat),
        "--",
        "--",
        container["created"].is_string() ? QVariant() : QVariant("--"),
        container["modified"].is_string() ? QVariant() : QVariant("--"),
        "1: Show - 2.0",
        "-",
        "└ 1: Demo clips, slot 2",
        "Video",
        "",
    };
    for (int row = 0; row < 21; ++row) {
        SCOPED_TRACE(row);
        // Row 20 has a value but no name, and kNames ends at index 19, so it must not be indexed
        // there.
        if (row < 20) {
            EXPECT_EQ(name(row), kNames[row]);
            // Without a role, data() answers the display role: column 0 gives the name and column
            // 1 the value. Table views read this way and QML by role name, and both ways have to
            // agree.
            EXPECT_EQ(properties->data(properties->index(row, 0)), kNames[row]);
        } else {
            EXPECT_FALSE(name(row).isValid());
        }
        // The dates are the server's; their text is checked below.
        if (values[row].isValid())
            EXPECT_EQ(value(row), values[row]) << value(row).toString().toStdString();
        EXPECT_EQ(properties->data(properties->index(row, 1)), value(row));
        EXPECT_FALSE(properties->data(properties->index(row, 1), Qt::ToolTipRole).isValid());
    }
    // "YYYY-MM-DD HH:MM:SS" (the server's file times).
    const QRegularExpression dateTime(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$)");
    // A date row whose expected value is "--" was already compared in the loop above.
    for (int row : {SingleMediaModel::ImportedColumn, SingleMediaModel::ModifiedColumn})
        if (!values[row].isValid())
            EXPECT_TRUE(dateTime.match(value(row).toString()).hasMatch()) << row;

    // The preview feed moves on: the list follows it.
    ASSERT_NO_FATAL_FAILURE(playEntry(true, 1, EntryAddress(3, 0)));
    // Only the name is awaited: nothing here sets the identifier, so a change proves that the
    // connection to the feed works.
    ASSERT_TRUE(waitForName("Loop"));
    EXPECT_EQ(value(SingleMediaModel::PlaylistColumn), "1: Show - 3.0");
    // Entry addresses and slot numbers run independently: entry 3.0 plays slot 4.
    EXPECT_EQ(value(SingleMediaModel::UsedInColumn), "└ 1: Demo clips, slot 4");
    EXPECT_EQ(value(SingleMediaModel::FpsColumn), 30.0);
}

// An image has no video stream, so size, codec and pixel format come from the image part of the
// record, and what only a stream has stays at "--".
TEST_F(MediaPropertiesTest, AStillShowsItsPictureFromTheImage) {
    properties->setMediaId(EntryIdentifier(2, EntryAddress(1, 0)));
    ASSERT_TRUE(waitForName("Logo"));
    const nlohmann::json image = serverMetadata("logo.png")["image"];
    ASSERT_TRUE(image.is_object());
    EXPECT_EQ(value(SingleMediaModel::WidthColumn), "320 px");
    EXPECT_EQ(value(SingleMediaModel::HeightColumn), "180 px");
    // The ratio is shown as a reduced fraction: 320 by 180 divided by 20 gives 16/9, the same as
    // 160 by 90 divided by 10 for the bars.
    EXPECT_EQ(value(SingleMediaModel::AspectColumn), "16/9");
    // The image's codec as it is, with no profile after it.
    EXPECT_EQ(value(SingleMediaModel::VideoColumn), text(image["codec"]) + " ");
    EXPECT_EQ(value(SingleMediaModel::PixelFormatColumn), text(image["pixelFormatDescription"]));
    EXPECT_EQ(value(SingleMediaModel::BitrateColumn), "--");
    EXPECT_EQ(value(SingleMediaModel::AudioColumn), "--");
    EXPECT_EQ(value(SingleMediaModel::MediaTypeColumn), "Image");
    EXPECT_EQ(value(SingleMediaModel::PlaylistColumn), "2: Stills - 1.0");
    EXPECT_EQ(value(SingleMediaModel::CollectionColumn), "-");
    EXPECT_EQ(value(SingleMediaModel::UsedInColumn), "└ 2: Stills, slot 1");
}

// Here the identifier is a slot, not an entry, so the rows swap roles: Collection is filled and
// Playlist shows a dash.
TEST_F(MediaPropertiesTest, AnAudioFileShowsItsStreamAndNoPicture) {
    properties->setMediaId(SlotIdentifier{1, 3});
    ASSERT_TRUE(waitForName("Tone 1 kHz"));
    const nlohmann::json audio = serverMetadata("tone.wav")["audio"][0];
    // Makes sure that the server does report two channels; otherwise the "--" expected for the
    // channels below could come from a record that lacks them.
    ASSERT_EQ(text(audio["channels"]), "2");
    // The SDK's metadata record reads neither the codec nor the channel count of an audio
    // stream from its JSON form: the client never knows them.
    EXPECT_EQ(value(SingleMediaModel::AudioColumn), " " + text(audio["sampleFormatDescription"]));
    EXPECT_EQ(value(SingleMediaModel::ChannelsColumn), "--");
    for (int row : {SingleMediaModel::WidthColumn, SingleMediaModel::HeightColumn,
                    SingleMediaModel::AspectColumn, SingleMediaModel::ColorspaceColumn,
                    SingleMediaModel::PixelFormatColumn, SingleMediaModel::BitrateColumn,
                    SingleMediaModel::FpsColumn})
        EXPECT_EQ(value(row), "--") << row;
    // Codec and profile are joined by a space. With no picture the codec becomes "--" and the
    // profile is empty, which leaves the trailing space.
    EXPECT_EQ(value(SingleMediaModel::VideoColumn), "-- ");
    EXPECT_EQ(value(SingleMediaModel::MediaTypeColumn), "Audio");
    EXPECT_EQ(value(SingleMediaModel::PlaylistColumn), "-");
    EXPECT_EQ(value(SingleMediaModel::CollectionColumn), "1: Demo clips, slot 3");
    // Used in would list the entries that play this slot; with none, the text is empty and not a
    // dash.
    EXPECT_EQ(value(SingleMediaModel::UsedInColumn), "");
}

// Pins the shape of both models while no identifier is set: the source is 1 row by 21 columns, the
// list 21 rows by 2 columns. Names are there from the start, while values are invalid, not empty
// strings or dashes.
TEST_F(MediaPropertiesTest, BeforeAnyMediaTheNamesShowWithoutValues) {
    ASSERT_EQ(properties->rowCount(), 21);
    EXPECT_EQ(properties->columnCount(), 2);
    // The list is flat, so an existing row must report no children.
    EXPECT_EQ(properties->rowCount(properties->index(0, 0)), 0);
    EXPECT_EQ(source->rowCount(), 1);
    EXPECT_EQ(source->columnCount(), 21);
    for (int row = 0; row < 21; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(name(row), row < 20 ? QVariant(kNames[row]) : QVariant());
        EXPECT_FALSE(value(row).isValid());
    }
    // A playlist or a collection is no media.
    for (const MediaItemIdentifier& id : {MediaItemIdentifier(PlaylistIdentifier{1}),
                                          MediaItemIdentifier(CollectionIdentifier{1})}) {
        // MediaItemIdentifier can also hold a playlist or a collection. The list accepts such an
        // identifier without failing and shows no values for it.
        properties->setMediaId(id);
        for (int row = 0; row < 21; ++row)
            EXPECT_FALSE(value(row).isValid()) << row;
    }
    // The comparison covers the whole hash, so Qt's default role names must be absent: QML
    // delegates can use name and value and nothing else.
    EXPECT_EQ(properties->roleNames(),
              (QHash<int, QByteArray>{{MediaPropertiesModel::NameRole, "name"},
                                      {MediaPropertiesModel::ValueRole, "value"}}));
    EXPECT_EQ(properties->headerData(0, Qt::Horizontal), "Name");
    EXPECT_EQ(properties->headerData(1, Qt::Horizontal), "Value");
    EXPECT_FALSE(properties->headerData(2, Qt::Horizontal).isValid());
    EXPECT_FALSE(properties->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    // The vertical header counts from one, so section 4 reads "5", and it does so for the tooltip
    // role too, unlike the horizontal header.
    EXPECT_EQ(properties->headerData(4, Qt::Vertical, Qt::ToolTipRole), "5");
    // Drops earlier warnings, so that the single one counted below comes from the call with
    // section -1.
    warnings.lines.clear();
    EXPECT_EQ(properties->headerData(-1, Qt::Horizontal), QString());
    EXPECT_EQ(warnings.lines.filter(QRegularExpression("^Unexpected role")).size(), 1);
    // Column 13 has a header that is valid but empty, like the empty name in kNames, whereas
    // column 20 has none at all. QML and views can tell the two apart.
    EXPECT_EQ(source->headerData(13, Qt::Horizontal), QString());
    EXPECT_FALSE(source->headerData(20, Qt::Horizontal).isValid());
    EXPECT_FALSE(source->headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(source->flags(QModelIndex()));
    // The row is read-only: editing has to go through the session, not through this model.
    EXPECT_FALSE(source->flags(source->index(0, 0)) & Qt::ItemIsEditable);
}

// The setter doesn't compare the new identifier with the old one, so setting the same one twice
// gives two change signals and two resets. Code that sets it from a signal of this model would
// therefore loop.
TEST_F(MediaPropertiesTest, EverySettingOfTheIdentifierReloads) {
    QSignalSpy changed(properties.get(), &MediaPropertiesModel::mediaIdChanged);
    QSignalSpy reset(properties.get(), &QAbstractItemModel::modelReset);
    properties->setMediaId(SlotIdentifier{1, 2});
    properties->setMediaId(SlotIdentifier{1, 2});
    // Both counts are read before any waiting: no event loop has run since the calls, so a
    // metadata reply that arrives later can't add a reset.
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(reset.size(), 2);
    EXPECT_EQ(source->mediaId(), MediaItemIdentifier(SlotIdentifier{1, 2}));
    // A session torn down with a metadata request on its way crashes later in Qt's network
    // code (left to the session's owners): the request is let arrive.
    EXPECT_TRUE(waitForName("Colour bars"));
}

TEST_F(MediaPropertiesTest, ASlotUsedByTwoEntriesListsBothInOrder) {
    // The new entry in playlist 2 points to slot 1 of collection 1, which entry 1.0 of playlist 1
    // already uses.
    ASSERT_NO_FATAL_FAILURE(serverEdit(R"([{"op": "add", "path": "/playlists/2/entries/5.0",
        "value": {"mediaUrl": "core://collections/1/slots/1"}}])"));
    // The edit is made on the server, so the client learns of it later. Waiting until its
    // playlists hold the entry means that both users are known when the identifier is set.
    ASSERT_TRUE(waitFor([&] { return playlists()->entry(2, EntryAddress(5, 0)) != nullptr; }));
    properties->setMediaId(SlotIdentifier{1, 1});
    ASSERT_TRUE(waitForName("Countdown"));
    // One line per entry, in playlist order and joined by line breaks. getUsedInList holds the
    // same two as separate items.
    EXPECT_EQ(value(SingleMediaModel::UsedInColumn), "└ 1: Show - 1.0\n└ 2: Stills - 5.0");
    EXPECT_EQ(source->getUsedInList().size(), 2);
    EXPECT_EQ(value(SingleMediaModel::PlaylistColumn), "-");
    EXPECT_EQ(value(SingleMediaModel::CollectionColumn), "1: Demo clips, slot 1");
}

// Compares how often a lone model is reset with how many signals concern what it shows. A rename
// of slot 2 in collection 2 must add no reset to the lone model, while a rename of the shown slot
// must reach both models.
TEST_F(MediaPropertiesTest, OnlyTheShownSlotsChangesResetTheSingleMediaModel) {
    // A model of its own, without the list, which reloads it at every library change.
    SingleMediaModel alone(session->mediaDataAggregator(), playlists(), libraryProvider());
    QAbstractItemModelTester tester(&alone, QAbstractItemModelTester::FailureReportingMode::Fatal);
    alone.setMediaId(SlotIdentifier{1, 2});
    properties->setMediaId(SlotIdentifier{1, 2});
    // Its picture's metadata too: coming later, it resets the model, as it should.
    ASSERT_TRUE(waitFor([&] {
        return alone.data(alone.index(0, SingleMediaModel::NameColumn)) == "Colour bars" &&
               alone.data(alone.index(0, SingleMediaModel::WidthColumn))
                   .toString()
                   .endsWith(QStringLiteral(" px"));
    }));
    // The spies start only after loading is complete, so the resets caused by setting the
    // identifier and by the first metadata are not counted.
    QSignalSpy aloneReset(&alone, &QAbstractItemModel::modelReset);
    QSignalSpy listReset(properties.get(), &QAbstractItemModel::modelReset);
    // On a loaded machine the client may still be hearing the rest of the start (the shown
    // media's metadata again, playlists and entries, the shown slot itself): each such word
    // resets the model, as it should, and is counted apart from the other slot's change.
    const auto shown = libraryProvider()->slot(SlotIdentifier{1, 2});
    ASSERT_TRUE(shown);
    const QUrl shownUrl = shown->getUrl();
    int resettingWords = 0;
    // All counting connections use this object as their context, so destroying it ends them all at
    // once.
    auto counting = std::make_unique<QObject>();
    const auto count = [&] { ++resettingWords; };
    // Metadata signals arrive for any media, so only those with the shown slot's URL count.
    const auto countShownMedia = [&](const QUrl& url) {
        if (url == shownUrl)
            ++resettingWords;
    };
    const auto countShownSlot = [&](MediaAddress address) {
        if (address == MediaAddress{1, 2})
            ++resettingWords;
    };
    MediaDataAggregator* aggregator = session->mediaDataAggregator();
    QObject::connect(aggregator, &MediaDataAggregator::metadataChanged, counting.get(), countShownMedia);
    QObject::connect(aggregator, &MediaDataAggregator::metadataInvalidated, counting.get(),
                     countShownMedia);
    // Playlist signals count without a filter, since any of them can change which entries use the
    // shown slot. Library slot signals are filtered by address, as only the shown slot matters.
    QObject::connect(playlists(), &AbstractPlaylistProvider::reset, counting.get(), count);
    QObject::connect(playlists(), &AbstractPlaylistProvider::playlistAdded, counting.get(), count);
    QObject::connect(playlists(), &AbstractPlaylistProvider::playlistRemoved, counting.get(), count);
    QObject::connect(playlists(), &AbstractPlaylistProvider::entryAdded, counting.get(), count);
    QObject::connect(playlists(), &AbstractPlaylistProvider::entryChanged, counting.get(), count);
    QObject::connect(playlists(), &AbstractPlaylistProvider::entryRemoved, counting.get(), count);
    QObject::connect(libraryProvider(), &AbstractMediaLibraryProvider::reset, counting.get(), count);
    QObject::connect(libraryProvider(), &AbstractMediaLibraryProvider::slotAdded, counting.get(),
                     countShownSlot);
    QObject::connect(libraryProvider(), &AbstractMediaLibraryProvider::slotChanged, counting.get(),
                     countShownSlot);
    QObject::connect(libraryProvider(), &AbstractMediaLibraryProvider::slotRemoved, counting.get(),
                     countShownSlot);

    ASSERT_NO_FATAL_FAILURE(serverEdit(
        R"([{"op": "replace", "path": "/collections/2/slots/2/name", "value": "Night"}])"));
    // Once the client knows the new name, its change signal has had its chance to reset the lone
    // model, so the comparison below means something.
    ASSERT_TRUE(waitFor([&] {
        const auto other = libraryProvider()->slot(SlotIdentifier{2, 2});
        return other && other->getName() == "Night";
    }));
    // Stops the counting before the comparison. With two late entryAdded signals both sides are 2,
    // and on a quiet start both are 0; a reset caused by the other slot would make the left side
    // one greater.
    counting.reset();
    EXPECT_EQ(aloneReset.size(), resettingWords);
    EXPECT_GE(listReset.size(), 1) << "the list reloads its source at every slot change";

    ASSERT_NO_FATAL_FAILURE(serverEdit(
        R"([{"op": "replace", "path": "/collections/1/slots/2/name", "value": "Bars"}])"));
    // The same kind of edit on the shown slot has to come through, which shows that the model does
    // listen to slot changes and picks out its own.
    EXPECT_TRUE(waitFor(
        [&] { return alone.data(alone.index(0, SingleMediaModel::NameColumn)) == "Bars"; }));
    EXPECT_GE(aloneReset.size(), 1);
    EXPECT_TRUE(waitForName("Bars"));
}

// Looks slots up by URL. Slot and entry URLs lead to a slot, an entry through the media it plays;
// unknown numbers, a whole playlist and a plain file URL give null.
TEST_F(MediaPropertiesTest, MediaUrlsLeadToTheirSlots) {
    struct Case {
        const char* url;
        bool found;
        const char* name;
    };
    const std::vector<Case> cases = {
        {"core://collections/1/slots/2", true, "Colour bars"},
        {"core://playlists/1/entries/3.0", true, "Loop"},
        {"core://playlists/1/entries/9.0", false, ""},
        {"core://collections/7/slots/1", false, ""},
        {"core://playlists/1", false, ""},
        {"file:///bars.y4m", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The two lookups return different types, a GUI slot and an SDK slot, and have to agree on
        // whether there is one and on its name.
        const auto slot = source->getMediaSlotPtr(c.url);
        const MediaSlot* sdkSlot = source->getMediaSlot(c.url);
        EXPECT_EQ(slot != nullptr, c.found);
        EXPECT_EQ(sdkSlot != nullptr, c.found);
        // The checks above don't stop the test, so a null pointer must be ruled out before the
        // names are read.
        if (slot && sdkSlot) {
            EXPECT_EQ(slot->getName(), c.name);
            EXPECT_EQ(sdkSlot->getName(), c.name);
        }
    }
    EXPECT_EQ(source->getPlaylistString(1, EntryAddress(3, 0)), "1: Show - 3.0");
    // An unknown playlist or collection gives an empty string, not a text with a missing name.
    EXPECT_EQ(source->getPlaylistString(8, EntryAddress(3, 0)), "");
    EXPECT_EQ(source->getCollectionString(2, 7), "2: Stills, slot 7");
    EXPECT_EQ(source->getCollectionString(9, 1), "");
    // The prefix must match in case, and only the prefix goes: seven characters are cut and the
    // path keeps its leading slash, as the Location row shows it. Without a match the text comes
    // back unchanged.
    EXPECT_EQ(SingleMediaModel::removePrefix("file:///a", "file://"), "/a");
    EXPECT_EQ(SingleMediaModel::removePrefix("FILE:///a", "file://"), "FILE:///a");
}

TEST_F(MediaPropertiesTest, QmlReadsThePreviewFeedsMediaAndSelectsItsRows) {
    QMLManager* manager = QMLManager::instance();
    manager->initialize();
    QQmlEngine* engine = manager->engine();
    ASSERT_TRUE(engine);
    // This is the model that the QML manager publishes to QML, not the fixture's own list. No
    // identifier is set on it here, so the manager's own wiring to the preview feed is what fills
    // it.
    auto* model = qobject_cast<MediaPropertiesModel*>(
        engine->rootContext()->contextProperty("mediaPropertiesModel").value<QObject*>());
    ASSERT_TRUE(model);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_NO_FATAL_FAILURE(playEntry(true, 1, EntryAddress(2, 0)));
    EXPECT_TRUE(waitFor([&] {
        return model->data(model->index(0, 0), MediaPropertiesModel::ValueRole) == "Colour bars";
    }));

    QQmlComponent component(engine);
    // The selection model is made from QML text, and mediaPropertiesModel resolves through the
    // engine's root context, as it would in the panel.
    component.setData("import Vey.Models 1.0\nZvSelectionModel { model: mediaPropertiesModel }",
                      QUrl());
    // create() hands the object to the caller and returns null on a QML error, such as an
    // unregistered type; the component then holds the reason.
    std::unique_ptr<QObject> selection(component.create());
    ASSERT_TRUE(selection) << component.errorString().toStdString();
    // Called by name through the meta-object system, so it also fails if selectAll is not exposed
    // to QML.
    ASSERT_TRUE(QMetaObject::invokeMethod(selection.get(), "selectAll"));
    // The count is of ranges, not rows: 21 adjoining rows make one range.
    EXPECT_EQ(selection->property("selectionCount").value<qsizetype>(), 1);
    auto* rows = qobject_cast<QItemSelectionModel*>(selection.get());
    ASSERT_TRUE(rows);
    // The first column of every row: the name column.
    EXPECT_EQ(rows->selectedIndexes().size(), 21);
    // The last row, which has no name, is selected too.
    EXPECT_TRUE(rows->isSelected(model->index(20, 0)));
    // The selection refers to the manager's model and was made by its engine, so it has to go
    // before the manager shuts down.
    selection.reset();
    manager->deinitialize();
}

} // namespace
} // namespace tessarine::test
