// The media data aggregator over the thumbnail and metadata providers against the loopback
// server's demo media: per media, the order of its signals as metadata and thumbnails arrive,
// the placeholders by media type while no thumbnail is there (and where the server has none),
// the caveat texts, and that it never takes the providers from their owner.
#include "mediadata_fixture.h"

#include "framework/qt_message_capture.h"

#include "common/media/mediadataaggregator.h"
#include "common/media/mediastateprovider.h"
#include "common/media/metadataprovider.h"
#include "common/media/thumbnailprovider.h"

#include "glimvane/media/media_metadata.h"

#include <QtGui/QPixmap>
#include <QtTest/QSignalSpy>

namespace tessarine::test {
namespace {

// The aggregator's signals, in order, as "<signal> <url>" with the thumbnail's kind.
class AggregatorLog : public QObject {
public:
    // Each connection passes this object as its context, so Qt drops them when the log is
    // destroyed and no lambda writes into a dead list.
    AggregatorLog(MediaDataAggregator& aggregator, std::function<QString(ThumbnailPtr)> kindOf) {
        connect(&aggregator, &MediaDataAggregator::mediaStateChanged, this,
                [this](const QUrl& url) { lines << "state " + url.toString(); });
        connect(&aggregator, &MediaDataAggregator::metadataChanged, this,
                [this](const QUrl& url) { lines << "metadata " + url.toString(); });
        // The kindOf functor is captured by value because the constructor's parameter is gone by
        // the time a signal fires. It runs during the signal, so a line shows what the picture was
        // at that moment.
        connect(&aggregator, &MediaDataAggregator::thumbnailChanged, this,
                [this, kindOf](const QUrl& url, ThumbnailPtr picture) {
                    lines << "thumbnail " + url.toString() + " " + kindOf(picture);
                });
        connect(&aggregator, &MediaDataAggregator::metadataInvalidated, this,
                [this](const QUrl& url) { lines << "metadata gone " + url.toString(); });
        connect(&aggregator, &MediaDataAggregator::thumbnailInvalidated, this,
                [this](const QUrl& url) { lines << "thumbnail gone " + url.toString(); });
    }
    // Tests clear this before a step and then compare the whole list, so an extra or reordered
    // signal fails as surely as a missing one.
    QStringList lines;
};

class AggregatorTest : public MediaServerTest {
protected:
    // A skip in the base SetUp does not end this function by itself, hence the check. The members
    // then stay null, and TearDown's resets do nothing.
    void SetUp() override {
        MediaServerTest::SetUp();
        if (IsSkipped())
            return;
        startServer();
        metadata = std::make_unique<MetadataProvider>(kHost, &manager, 1000);
        thumbnails = std::make_unique<ThumbnailProvider>(kHost, &manager, 1000);
        // No feeds and no library: a state is the metadata's.
        states = std::make_unique<MediaStateProvider>(nullptr, nullptr, nullptr, nullptr,
                                                      metadata.get());
        // The aggregator gets raw pointers only. Ownership stays with the fixture's members, so
        // all three providers must be built before it and must outlive it.
        aggregator =
            std::make_unique<MediaDataAggregator>(metadata.get(), thumbnails.get(), states.get());
        // The log comes last because classifying a picture calls back into the aggregator through
        // kind() and placeholder().
        log = std::make_unique<AggregatorLog>(*aggregator,
                                              [this](ThumbnailPtr p) { return kind(p); });
    }
    // Objects go in the reverse order of their construction: the log listens to the aggregator,
    // the aggregator points to the three providers, and the state provider points to the metadata
    // provider.
    void TearDown() override {
        log.reset();
        aggregator.reset();
        states.reset();
        thumbnails.reset();
        metadata.reset();
    }
    // Asks the aggregator with a record that has nothing but its type set. Comparing the result by
    // pointer works because the aggregator hands out the same picture object each time for a given
    // type.
    ThumbnailPtr placeholder(MediaType type) {
        auto record = std::make_shared<MediaMetadata>();
        record->type = type;
        return aggregator->selectPlaceholderThumbnailForMetadata(record);
    }
    // Names a picture by identity, not by its pixels. Types that share a placeholder share a name
    // too: an image file's reads "default-placeholder" and an image sequence's
    // "video-placeholder".
    QString kind(const ThumbnailPtr& picture) {
        // The null test has to come first, since the last line dereferences the pointer.
        if (!picture)
            return QStringLiteral("null");
        if (picture == placeholder(MediaType::videoFile))
            return QStringLiteral("video-placeholder");
        if (picture == placeholder(MediaType::audioFile))
            return QStringLiteral("audio-placeholder");
        if (picture == placeholder(MediaType::unknown))
            return QStringLiteral("default-placeholder");
        // Whatever is no placeholder came from somewhere else. An empty pixmap gets its own name
        // so that it cannot pass for a real thumbnail.
        return picture->isNull() ? QStringLiteral("null-picture") : QStringLiteral("picture");
    }

    // The declaration order follows the dependencies, so implicit destruction, which runs
    // backwards, would be in the same order as TearDown.
    std::unique_ptr<MetadataProvider> metadata;
    std::unique_ptr<ThumbnailProvider> thumbnails;
    std::unique_ptr<MediaStateProvider> states;
    std::unique_ptr<MediaDataAggregator> aggregator;
    std::unique_ptr<AggregatorLog> log;
};

TEST_F(AggregatorTest, ThePlaceholdersAreDistinctPicturesByMediaType) {
    for (MediaType type : {MediaType::unknown, MediaType::videoFile, MediaType::audioFile,
                           MediaType::imageFile, MediaType::imageSequence}) {
        // This is an assertion and not an expectation because the next line dereferences the
        // pointer.
        ASSERT_NE(placeholder(type), nullptr);
        EXPECT_FALSE(placeholder(type)->isNull()) << int(type);
    }
    // The five types share three pictures: image files use the one for unknown media, image
    // sequences the one for video, and audio has its own.
    EXPECT_EQ(placeholder(MediaType::imageFile), placeholder(MediaType::unknown));
    EXPECT_EQ(placeholder(MediaType::imageSequence), placeholder(MediaType::videoFile));
    EXPECT_NE(placeholder(MediaType::videoFile), placeholder(MediaType::unknown));
    EXPECT_NE(placeholder(MediaType::audioFile), placeholder(MediaType::unknown));
    EXPECT_NE(placeholder(MediaType::audioFile), placeholder(MediaType::videoFile));
    // With no record at all the choice falls back to the picture for unknown media, which is what
    // a view shows before any metadata has arrived.
    EXPECT_EQ(aggregator->selectPlaceholderThumbnailForMetadata(nullptr),
              placeholder(MediaType::unknown));
}

// Takes each media from nothing cached, through its record, to its thumbnail or the lack of one.
// Request counts are checked at each stage, so a needless fetch shows up as well as a missing one.
TEST_F(AggregatorTest, EachMediaGetsItsStateThenTheTypesPlaceholderThenItsRecordThenItsThumbnail) {
    // In the sequence's URL "%25" stands for a literal percent sign, so "take_%2504d.png" is the
    // file pattern "take_%04d.png".
    const struct {
        const char* url;
        const char* placeholder;
        // The server has a thumbnail for it.
        bool thumbnail;
    } cases[] = {
        {"file:///bars.y4m", "video-placeholder", true},
        {"file:///tone.wav", "audio-placeholder", false},
        {"file:///logo.png", "default-placeholder", true},
        {"file:///shots/take_%2504d.png", "video-placeholder", true},
        {"file:///stills/night/frame_0001.png", "default-placeholder", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const QUrl url = media(c.url);
        const QString text = url.toString();
        log->lines.clear();
        // The manager's counters run on across the loop, so each case measures from its own
        // starting point.
        const int sent = manager.requests.size();
        const int answered = manager.finished;
        // Nothing known yet: the default placeholder, and a request for the record alone.
        EXPECT_EQ(aggregator->metadata(url), nullptr);
        EXPECT_EQ(aggregator->mediaState(url), MediaState::UnknownState);
        EXPECT_TRUE(aggregator->mediaCaveats(url).isEmpty());
        // The three reads above cost one request between them, because a record already being
        // fetched is not asked for twice. No thumbnail request goes out yet.
        EXPECT_EQ(manager.requests.size(), sent + 1);
        ASSERT_TRUE(waitFor([&] { return manager.finished == answered + 1; }));
        const MediaMetadataPtr record = aggregator->metadata(url);
        ASSERT_NE(record, nullptr);
        // The state is announced before the record itself, and the placeholder switches to the
        // media's type in between. A listener to the metadata signal has therefore already been
        // told of both.
        EXPECT_EQ(log->lines,
                  QStringList({"state " + text, "thumbnail " + text + " " + c.placeholder,
                               "metadata " + text}));
        EXPECT_EQ(aggregator->mediaState(url), MediaStateProvider::metadataToMediaState(record));
        // Without this line the comparison above would also pass if both sides reported the
        // unknown state.
        EXPECT_NE(aggregator->mediaState(url), MediaState::UnknownState);

        // While the thumbnail is on its way, and where the server has none, the type's
        // placeholder stands in; a missing one is asked for again.
        log->lines.clear();
        // This call does two things: it returns the placeholder at once and starts the thumbnail's
        // fetch, which is the second request counted below.
        EXPECT_EQ(kind(aggregator->thumbnail(url)), c.placeholder);
        EXPECT_EQ(manager.requests.size(), sent + 2);
        ASSERT_TRUE(waitFor([&] { return manager.finished == answered + 2; }));
        if (c.thumbnail) {
            EXPECT_EQ(log->lines, QStringList({"thumbnail " + text + " picture"}));
            EXPECT_EQ(kind(aggregator->thumbnail(url)), "picture");
            // The aggregator passes on the provider's cached object itself, so the two pointers
            // are equal.
            EXPECT_EQ(aggregator->thumbnail(url), thumbnails->getThumbnailFromCache(url));
            EXPECT_EQ(manager.requests.size(), sent + 2);
        } else {
            EXPECT_TRUE(log->lines.isEmpty()) << log->lines.join(", ").toStdString();
            // Nothing was kept from the failed fetch, so this read sends a third request while it
            // returns the placeholder again.
            EXPECT_EQ(kind(aggregator->thumbnail(url)), c.placeholder);
            EXPECT_EQ(manager.requests.size(), sent + 3);
            // The repeated fetch must end within this pass. Otherwise its reply would raise the
            // finished count during the next case and upset that case's baseline.
            ASSERT_TRUE(waitFor([&] { return manager.finished == answered + 3; }));
        }
    }
}

TEST_F(AggregatorTest, AThumbnailFirstShowsTheDefaultPlaceholderAndAnEmptyUrlAsksNothing) {
    const QUrl url = media("file:///countdown.y4m");
    // No record is known, so the media's type is not known either. A video shows the default
    // picture here, not the video one.
    EXPECT_EQ(kind(aggregator->thumbnail(url)), "default-placeholder");
    ASSERT_EQ(manager.requests.size(), 1);
    EXPECT_EQ(manager.count("/thumbnails/"), 1) << "no metadata is asked for";
    ASSERT_TRUE(waitFor([&] { return manager.finished == 1; }));
    EXPECT_EQ(log->lines, QStringList({"thumbnail file:///countdown.y4m picture"}));
    // The record that comes afterwards brings no placeholder over the picture.
    log->lines.clear();
    // The picture is cached by now, so refreshing adds the metadata request alone: one before, two
    // after.
    aggregator->refreshData(url);
    EXPECT_EQ(manager.requests.size(), 2) << "only what is not cached";
    ASSERT_TRUE(waitFor([&] { return manager.finished == 2; }));
    EXPECT_EQ(log->lines,
              QStringList({"state file:///countdown.y4m", "metadata file:///countdown.y4m"}));

    // An empty URL gets the answers for unknown media, and the request count further down stays at
    // 2.
    EXPECT_EQ(kind(aggregator->thumbnail(QUrl())), "default-placeholder");
    EXPECT_EQ(aggregator->metadata(QUrl()), nullptr);
    EXPECT_EQ(aggregator->mediaState(QUrl()), MediaState::UnknownState);
    EXPECT_EQ(manager.requests.size(), 2);
}

TEST_F(AggregatorTest, InvalidatingAnnouncesOnlyWhatWasCachedAndAsksAgain) {
    const QUrl tone = media("file:///tone.wav");
    const QUrl bars = media("file:///bars.y4m");
    for (const QUrl& url : {tone, bars})
        aggregator->refreshData(url);
    // Two media with a record and a thumbnail each make four requests. The audio file's thumbnail
    // request counts as finished too, though it brings no picture.
    ASSERT_TRUE(waitFor([&] { return manager.finished == 4; }));
    ASSERT_NE(thumbnails->getThumbnailFromCache(bars), nullptr);
    // This precondition gives the next check its meaning: with no cached thumbnail for the audio
    // file, its invalidation must not announce one as gone.
    ASSERT_EQ(thumbnails->getThumbnailFromCache(tone), nullptr) << "the server has none";
    log->lines.clear();
    aggregator->invalidateData(tone, true);
    aggregator->invalidateData(bars, true);
    // The state provider hears of the record first, as for its arrival.
    EXPECT_EQ(log->lines, QStringList({"state file:///tone.wav", "metadata gone file:///tone.wav",
                                       "thumbnail gone file:///bars.y4m", "state file:///bars.y4m",
                                       "metadata gone file:///bars.y4m"}));
    // The record that said "video" has been dropped, so the placeholder falls back from the video
    // picture to the default.
    EXPECT_EQ(aggregator->getPlaceholderThumbnail(bars), placeholder(MediaType::unknown));
    aggregator->refreshData(bars);
    // Four requests were finished before; the record and the thumbnail of the one refreshed media
    // bring the count to six.
    ASSERT_TRUE(waitFor([&] { return manager.finished == 6; }));
    EXPECT_NE(aggregator->metadata(bars), nullptr);
    EXPECT_EQ(kind(aggregator->thumbnail(bars)), "picture");

    log->lines.clear();
    aggregator->invalidateAllData();
    // The filter leaves out the state lines. The audio file is missing from the list because it
    // was invalidated above and not fetched again.
    EXPECT_EQ(log->lines.filter("gone"),
              QStringList({"thumbnail gone file:///bars.y4m", "metadata gone file:///bars.y4m"}));
    EXPECT_EQ(aggregator->metadata(bars), nullptr);
}

// The proxies own the providers: an aggregator that took them as its children would delete
// them with itself, and their owner would delete them a second time.
TEST_F(AggregatorTest, TheProvidersOutliveTheAggregatorWithTheirOwnParents) {
    QObject owner;
    // One provider gets a parent and the others keep none, so the checks below would notice an
    // aggregator that replaced an existing parent as well as one that filled an empty place.
    metadata->setParent(&owner);
    auto second =
        std::make_unique<MediaDataAggregator>(metadata.get(), thumbnails.get(), states.get());
    EXPECT_EQ(metadata->parent(), &owner);
    EXPECT_EQ(thumbnails->parent(), nullptr);
    EXPECT_EQ(states->parent(), nullptr);
    EXPECT_TRUE(second->children().isEmpty());
    // QPointer turns null when its object is destroyed, so it can be tested afterwards without
    // touching freed memory.
    QPointer<MetadataProvider> alive(metadata.get());
    int destroyed = 0;
    for (QObject* provider :
         std::initializer_list<QObject*>{metadata.get(), thumbnails.get(), states.get()})
        QObject::connect(provider, &QObject::destroyed, [&] { ++destroyed; });
    second.reset();
    // The fixture's own aggregator goes too, so the providers are left with none. TearDown's later
    // reset of the empty pointer does nothing.
    aggregator.reset();
    EXPECT_EQ(destroyed, 0);
    ASSERT_TRUE(alive);
    // Still at work for others.
    EXPECT_EQ(metadata->getMetadata(media("file:///bars.y4m")), nullptr);
    ASSERT_TRUE(waitFor([&] { return manager.finished == 1; }));
    EXPECT_NE(metadata->getMetadataFromCache(media("file:///bars.y4m")), nullptr);
    // The unique_ptr still owns the provider. If it stayed a child, the local owner would delete
    // it at the end of this scope and TearDown would do so again.
    metadata->setParent(nullptr);
    log.reset();
}

TEST(AggregatorCaveats, EachKnownCaveatHasItsSentenceAndAnUnknownOneOnlyALine) {
    const QString video = QStringLiteral("Media contains unsupported video");
    const QString audio = QStringLiteral("Media contains unsupported audio");
    const QString performance = QStringLiteral(
        "Media playback requirement is high, and playback performance might not be optimal");
    const QString unknownLine = QStringLiteral(
        "Unknown MediaCaveat, please add description to MediaDataAggregator::describeCaveats");
    const struct {
        // Both the caveats and the expected sentences are compared as sets, so the order of the
        // sentences is no part of the contract.
        MediaCaveats caveats;
        QSet<QString> sentences;
        int unknownLines;
    } cases[] = {
        {{}, {}, 0},
        {{MediaCaveat::unsupportedAudio, MediaCaveat::performance}, {audio, performance}, 0},
        {{MediaCaveat::unsupportedVideo}, {video}, 0},
        {{MediaCaveat::unknown}, {}, 1},
        {{MediaCaveat::unknown, MediaCaveat::unsupportedVideo}, {video}, 1},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case starts the message count at zero.
        QtMessageCapture messages;
        EXPECT_EQ(MediaDataAggregator::describeCaveats(c.caveats), c.sentences);
        EXPECT_EQ(messages.count(QtDebugMsg, unknownLine), c.unknownLines);
        // Conversion keeps one entry per caveat, the unknown one included: the last case converts
        // to two entries though it yields a single sentence.
        EXPECT_EQ(MediaDataAggregator::convertCaveats(c.caveats).size(), int(c.caveats.size()));
    }
    auto record = std::make_shared<MediaMetadata>();
    // A fresh record is unsupported by default and so not playable. The steps below add support,
    // then a caveat, and each moves the state on by one.
    EXPECT_EQ(MediaDataAggregator::metadataToMediaState(record), MediaState::NotPlayable);
    record->supported = true;
    EXPECT_EQ(MediaDataAggregator::metadataToMediaState(record), MediaState::Playable);
    record->caveats.insert(MediaCaveat::performance);
    EXPECT_EQ(MediaDataAggregator::metadataToMediaState(record), MediaState::PlayableWithCaveats);
    EXPECT_EQ(MediaDataAggregator::metadataToMediaState(nullptr), MediaState::UnknownState);
}

TEST(MediaStateRules, FeedStatesMapByViewModeAndOnlyFeedStatesArePlaying) {
    // States are plain integers here so that values outside the three mapped ones, 3 and -1, can
    // be cast in. The last case does the same with a view mode that is neither program nor
    // preview.
    const struct {
        int state;
        PlaybackViewMode mode;
        MediaState expected;
    } cases[] = {
        {0, PlaybackViewMode::Program, MediaState::ProgramPlay},
        {1, PlaybackViewMode::Program, MediaState::ProgramPause},
        {2, PlaybackViewMode::Program, MediaState::ProgramStop},
        {0, PlaybackViewMode::Preview, MediaState::PreviewPlay},
        {2, PlaybackViewMode::Preview, MediaState::PreviewStop},
        {3, PlaybackViewMode::Program, MediaState::UnknownState},
        {-1, PlaybackViewMode::Preview, MediaState::UnknownState},
        {0, static_cast<PlaybackViewMode>(0), MediaState::UnknownState},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MediaStateProvider::sourcePlayStateToMediaState(
                      static_cast<SourcePlayState>(c.state), c.mode),
                  c.expected)
            << c.state << " " << int(c.mode);
    // Walks the whole enumeration, including the count value at its end. States 0 to 5 are the
    // playing ones, so inserting a state among them or reordering them breaks this rule.
    for (int state = 0; state <= int(MediaState::MediaStateCount); ++state)
        EXPECT_EQ(MediaStateProvider::isPlayingState(static_cast<MediaState>(state)), state <= 5)
            << state;
    // Without feeds and library nothing is on air and no identifier has a slot.
    MediaStateProvider lonely(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(lonely.programMediaState(), MediaState::UnknownState);
    // Each query has to cope with the null pointers given to the constructor and answer with the
    // unknown state, or with an empty URL.
    EXPECT_EQ(lonely.mediaState(SlotIdentifier{1, 1}), MediaState::UnknownState);
    EXPECT_EQ(lonely.mediaState(QUrl(QStringLiteral("file:///a.y4m"))), MediaState::UnknownState);
    EXPECT_TRUE(lonely.programMediaUrl().isEmpty());
}

} // namespace
} // namespace tessarine::test
