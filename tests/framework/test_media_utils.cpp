#include "common/filesystem/mediafileextensions.h"
#include "util/controlmodelutils.h"
#include "util/mediautils.h"

#include "glimvane/media/playlist_entry.h"

#include "qt_message_capture.h"

#include <gtest/gtest.h>

#include <QtGui/QStandardItemModel>

using namespace tessarine;
using media::MediaUtils;

namespace {

TEST(MediaUtils, DurationTexts) {
    // 75.5 splits into 1 minute and 15.5 seconds. A part that is zero is left out, so 120 has no
    // seconds, 42 has no minutes and 0 gives an empty text. Hours are not split off: 3600.4 reads
    // as 60 minutes and 0.4 seconds.
    struct Row {
        double seconds;
        const char* text;
    } rows[] = {
        {75.5, "1 min 15.5 sec"}, {120, "2 min"},          {42, "42 sec"},      {0.5, "0.5 sec"},
        {0, ""},                  {59.99, "60.0 sec"},     {60, "1 min"},       {3600.4, "60 min 0.4 sec"},
        // Negative durations keep their seconds.
        {-75, "-1 min 15 sec"},   {-0.5, "-0.5 sec"},      {-120, "-2 min"},
    };
    // The input is streamed into the message because all rows share this one check; without it a
    // failure would not tell which row it came from.
    for (const Row& row : rows)
        EXPECT_EQ(MediaUtils::formatSeconds(row.seconds).toStdString(), row.text) << row.seconds;
}

TEST(MediaUtils, LastPathComponent) {
    // One trailing slash is skipped, so a/b/ still gives b, but a second one is not: a// ends in
    // an empty component. A lone slash is returned as it stands.
    struct Row {
        const char* path;
        const char* name;
    } rows[] = {{"a/b/c", "c"}, {"a/b/", "b"}, {"c", "c"}, {"/", "/"}, {"a//", ""}, {"", ""}, {"/x", "x"}};
    for (const Row& row : rows)
        EXPECT_EQ(fileNameFromPath(QString::fromUtf8(row.path)).toStdString(), row.name) << row.path;
}

TEST(MediaUtils, UrlTestsAndBuilders) {
    // Upper case and the singular Collection are accepted when reading, but the slot number after
    // the last slash is required.
    EXPECT_TRUE(MediaUtils::isSlotUrl(QStringLiteral("core://collections/3/slots/12")));
    EXPECT_TRUE(MediaUtils::isSlotUrl(QStringLiteral("CORE://Collection/3/slots/12")));
    EXPECT_FALSE(MediaUtils::isSlotUrl(QStringLiteral("core://collections/3/slots/")));
    // An entry is one number or two joined by a dot. A dot with nothing after it is refused.
    EXPECT_TRUE(MediaUtils::isEntryAddress(QStringLiteral("core://playlists/2/entries/5.3")));
    EXPECT_TRUE(MediaUtils::isEntryAddress(QStringLiteral("core://Playlist/2/entries/5")));
    EXPECT_FALSE(MediaUtils::isEntryAddress(QStringLiteral("core://playlists/2/entries/5.")));
    EXPECT_TRUE(MediaUtils::isMediaUrl(QStringLiteral("core://playlists/2/entries/5")));
    EXPECT_FALSE(MediaUtils::isMediaUrl(QStringLiteral("core://playlists/2")));
    // The builders write the lower-case plural form and do not check ranges, so -1 and 0 go into
    // the address as given.
    EXPECT_EQ(MediaUtils::toSlotUrl(3, 12), QStringLiteral("core://collections/3/slots/12"));
    EXPECT_EQ(MediaUtils::toSlotUrl(-1, 0), QStringLiteral("core://collections/-1/slots/0"));
    EXPECT_EQ(MediaUtils::toPlaylistUrl(4), QStringLiteral("core://playlists/4"));
    EXPECT_EQ(MediaUtils::toCollectionUrl(7), QStringLiteral("core://collections/7"));
}

TEST(MediaUtils, NamesAndStates) {
    EXPECT_EQ(MediaUtils::transitionTypeToHumanReadable(TransitionType::crossfade), QStringLiteral("Crossfade"));
    EXPECT_EQ(MediaUtils::transitionTypeToHumanReadable(TransitionType::dipToColor), QStringLiteral("Dip to color"));
    EXPECT_EQ(MediaUtils::transitionTypeToHumanReadable(TransitionType::directCut), QStringLiteral("Direct cut"));
    {
        test::QtMessageCapture log;
        // No transition type has the value 9, so the fallback text is returned together with one
        // warning. It has a small c, unlike the label of TransitionType::crossfade. The block
        // limits the capture to this call.
        EXPECT_EQ(MediaUtils::transitionTypeToHumanReadable(TransitionType(9)), QStringLiteral("crossfade"));
        EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("No user facing representation implemented for transition type:")), 1);
    }
    // Playability follows the numeric order of MediaState: 0 to 7 are playable, 8 to 11 are not. A
    // state inserted among the first eight would move that border and fail here.
    for (int state = 0; state <= 11; ++state)
        EXPECT_EQ(MediaUtils::isPlayable(MediaState(state)), state <= 7) << state;
    // The text names the group of the state, such as METADATA or GUI ONLY, before the state
    // itself.
    EXPECT_EQ(MediaUtils::describeMediaState(MediaState::PlayableWithCaveats),
              QStringLiteral("METADATA PlaybackState::PlayableWithCaveats"));
    EXPECT_EQ(MediaUtils::describeMediaState(MediaState::PreviewStop), QStringLiteral("GUI ONLY PlaybackState::PreviewStop"));
    EXPECT_EQ(MediaUtils::describeMediaState(MediaState(42)), QStringLiteral("default handler, SHOULD NEVER OCCUR!"));
}

TEST(MediaUtils, CollectionNumberOfAModelRow) {
    QStandardItemModel model;
    // Items made with new need no delete: appendRow() hands them to the model or to the parent
    // item, which frees them.
    auto* collection = new QStandardItem(QStringLiteral("c"));
    model.appendRow(new QStandardItem(QStringLiteral("first")));
    model.appendRow(collection);
    collection->appendRow(new QStandardItem(QStringLiteral("slot")));
    collection->appendRow(new QStandardItem(QStringLiteral("slot")));
    // Collection numbers start at 1 while model rows start at 0, so row 1 is collection 2 and row
    // 0 is collection 1.
    EXPECT_EQ(MediaUtils::getCollectionIndexNumber(model.index(1, 0)), 2);
    EXPECT_EQ(MediaUtils::getCollectionIndexNumber(model.index(1, 0, model.index(1, 0))), 2);
    EXPECT_EQ(MediaUtils::getCollectionIndexNumber(model.index(0, 0)), 1);
}

TEST(ControlModelUtils, PresetAndRandomColours) {
    const QStringList expected = {"#00ff7f", "#ff983e", "#43bbff", "#ff54d9", "#fff500",
                                  "#ff4040", "#b67dff", "#00ffe0", "#ffa8a8"};
    // Stops the test on a wrong size, because the loop below indexes the list up to 8.
    ASSERT_EQ(ControlModelUtils::presetColors.size(), 9);
    for (int i = 0; i < 9; ++i) {
        // The comparison is by position, so reordering the presets fails too. name() gives #rrggbb
        // without the alpha, which is why alpha has its own check.
        EXPECT_EQ(ControlModelUtils::presetColors[i].name(), expected[i]);
        EXPECT_EQ(ControlModelUtils::presetColors[i].alpha(), 255);
    }
    // A random colour can only be checked against its limits, so many are drawn. ASSERT ends the
    // test at the first bad one instead of repeating the failure up to a thousand times.
    for (int i = 0; i < 1000; ++i) {
        const QColor color = ControlModelUtils::getRandomColor();
        ASSERT_TRUE(color.isValid());
        ASSERT_LE(color.red(), 254);
        ASSERT_LE(color.green(), 254);
        ASSERT_LE(color.blue(), 254);
        ASSERT_EQ(color.alpha(), 255);
    }
}

} // namespace

namespace {

// Puts both fields into one std::pair, so a single EXPECT_EQ compares collection and slot
// together.
std::pair<int, int> pair(const MediaAddress& address) { return {address.collection, address.slot}; }

TEST(MediaUtils, SlotUrlsParse) {
    test::QtMessageCapture log;
    EXPECT_EQ(pair(MediaUtils::parseSlotAddress(QStringLiteral("core://collections/3/slots/12"))), std::make_pair(3, 12));
    EXPECT_EQ(pair(MediaUtils::parseSlotAddress(QStringLiteral("CORE://Collection/3/slots/12"))), std::make_pair(3, 12));
    EXPECT_EQ(pair(MediaUtils::parseSlotAddress(QStringLiteral("core://collections/3/slots/"))), std::make_pair(0, 0));
    // This has to come before the next parse: the capture spans the whole test, and collection 0
    // writes the very message that must be absent so far.
    EXPECT_FALSE(log.contains(QStringLiteral("Invalid mediaUrl")));
    // The form is right but collection 0 is out of range, so the whole address falls back to 0 and
    // 0; the valid slot 12 is dropped as well.
    EXPECT_EQ(pair(MediaUtils::parseSlotAddress(QStringLiteral("core://collections/0/slots/12"))), std::make_pair(0, 0));
    EXPECT_EQ(log.count(QtDebugMsg, QStringLiteral("Invalid mediaUrl")), 1);
    // 99999999999 consists of digits only but exceeds 2147483647, the largest 32-bit int, so it
    // fails as a number and not as a pattern.
    EXPECT_EQ(pair(MediaUtils::parseSlotAddress(QStringLiteral("core://collections/99999999999/slots/1"))),
              std::make_pair(0, 0));
    EXPECT_TRUE(log.contains(QStringLiteral("Invalid collection value in ")));
    MediaAddress address;
    address.collection = 3;
    address.slot = 12;
    EXPECT_EQ(MediaUtils::toSlotUrl(address), QStringLiteral("core://collections/3/slots/12"));
}

TEST(MediaUtils, EntryUrlsParseAndBuild) {
    const auto parsed = MediaUtils::parseEntryAddress(QStringLiteral("core://playlists/2/entries/5"));
    EXPECT_EQ(parsed.playlist, 2);
    // An entry without a second number is read as if it were 5.0.
    EXPECT_EQ(parsed.entry, EntryAddress(5, 0));
    EXPECT_EQ(MediaUtils::parseEntryAddress(QStringLiteral("core://playlists/2/entries/5.3")).entry, EntryAddress(5, 3));
    {
        test::QtMessageCapture log;
        // Unlike a slot address with collection 0, this one keeps its parsed values: playlist 0
        // and entry 5.0 come back, and only the message reports the bad number.
        const auto zero = MediaUtils::parseEntryAddress(QStringLiteral("core://playlists/0/entries/5"));
        EXPECT_EQ(zero.playlist, 0);
        EXPECT_EQ(zero.entry, EntryAddress(5, 0));
        EXPECT_TRUE(log.contains(QStringLiteral("Playlist number must be 1 or greater. ")));
    }
    // An address that does not match gives -1 in each field, which keeps it apart from the parsed
    // playlist 0 above.
    const auto none = MediaUtils::parseEntryAddress(QStringLiteral("core://playlists/2"));
    EXPECT_EQ(none.playlist, -1);
    EXPECT_EQ(none.entry, EntryAddress(-1, -1));
    // The second number is written even when it is 0, so an address ending in 5 comes back from
    // parsing and building as 5.0.
    EXPECT_EQ(MediaUtils::toEntryUrl(2, EntryAddress(5, 0)), QStringLiteral("core://playlists/2/entries/5.0"));
    EXPECT_EQ(MediaUtils::toEntryUrl(media::PlaylistEntryAddress{4, EntryAddress(1, 2)}),
              QStringLiteral("core://playlists/4/entries/1.2"));
}

TEST(MediaUtils, EndActionNames) {
    EXPECT_EQ(MediaUtils::endActionToHumanReadable(EndAction::next), QStringLiteral("Next"));
    EXPECT_EQ(MediaUtils::endActionToHumanReadable(EndAction::repeat), QStringLiteral("Repeat"));
    test::QtMessageCapture log;
    // goTo has a label of its own and still warns, while 17 takes the fallback text and a
    // different warning. Each message is therefore counted once in the shared capture.
    EXPECT_EQ(MediaUtils::endActionToHumanReadable(EndAction::goTo), QStringLiteral("Go to"));
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Go to end action encountered, not yet supported")), 1);
    EXPECT_EQ(MediaUtils::endActionToHumanReadable(EndAction(17)), QStringLiteral("next"));
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("No user facing representation implemented for end action:")), 1);
}

TEST(MediaUtils, CollectionAndSlotOfAModelRow) {
    QStandardItemModel model;
    auto* collection = new QStandardItem(QStringLiteral("c"));
    model.appendRow(new QStandardItem(QStringLiteral("first")));
    model.appendRow(collection);
    QList<QStandardItem*> row;
    // Column 0 holds the slot number and column 9 the slot address; the columns between stay
    // empty. Both name slot 7, and the address adds collection 2.
    for (int column = 0; column < 10; ++column)
        row << new QStandardItem(column == 0 ? QStringLiteral("7") : column == 9 ? QStringLiteral("core://collections/2/slots/7") : QString());
    collection->appendRow(row);
    QList<QStandardItem*> shortRow;
    for (int column = 0; column < 10; ++column)
        shortRow << new QStandardItem(column == 0 ? QStringLiteral("8") : column == 9 ? QStringLiteral("ab") : QString());
    collection->appendRow(shortRow);
    const QModelIndex parent = model.index(1, 0);
    // The index points at the empty column 4, so the parser has to find the other columns of the
    // row by itself.
    EXPECT_EQ(pair(MediaUtils::parseCollectionIndex(model.index(0, 4, parent))), std::make_pair(2, 7));
    test::QtMessageCapture log;
    // The three failures below return the same 0 and 0, so the message is what tells them apart.
    EXPECT_EQ(pair(MediaUtils::parseCollectionIndex(model.index(1, 0, parent))), std::make_pair(0, 0));
    EXPECT_TRUE(log.contains(QStringLiteral("is too short")));
    EXPECT_EQ(pair(MediaUtils::parseCollectionIndex(QModelIndex())), std::make_pair(0, 0));
    EXPECT_TRUE(log.contains(QStringLiteral("MediaUtils::parseCollectionIndex invalid index given")));
    // The top level has a single column, so this row has no address to read.
    EXPECT_EQ(pair(MediaUtils::parseCollectionIndex(model.index(0, 0))), std::make_pair(0, 0));
    EXPECT_TRUE(log.contains(QStringLiteral("Failed to acquire url data at index")));
}

} // namespace

namespace {

TEST(MediaUtils, MediaTypeByFileName) {
    // For images the file name decides between a single file and a sequence. A sequence needs some
    // text followed by a zero-padded width such as %04d: %4d lacks the zero, %00d lacks a width,
    // and %04d.png has nothing in front.
    struct Row {
        const char* path;
        MediaType type;
    } rows[] = {
        {"/media/song.wav", MediaType::videoFile},
        {"/media/clip.mov", MediaType::videoFile},
        {"/media/frames/shot_%04d.png", MediaType::imageSequence},
        {"/media/frames/shot_0001.png", MediaType::imageFile},
        {"/media/frames/shot.png", MediaType::imageFile},
        {"/media/frames/shot_%4d.png", MediaType::imageFile},
        {"/media/frames/shot_%00d.png", MediaType::imageFile},
        {"/media/frames/%04d.png", MediaType::imageFile},
    };
    for (const Row& row : rows)
        EXPECT_EQ(MediaUtils::getMediaType(QString::fromUtf8(row.path)), row.type) << row.path;
    test::QtMessageCapture log;
    // Extensions are compared with their case, so MOV is unknown although mov is a video.
    EXPECT_EQ(MediaUtils::getMediaType(QStringLiteral("/media/clip.MOV")), MediaType::unknown);
    EXPECT_EQ(MediaUtils::getMediaType(QStringLiteral("/media/README")), MediaType::unknown);
    // The searched text includes the path, so a message about README would not be counted.
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Unknown file media type for \"/media/clip.MOV\"")), 1);
}

TEST(MediaFileExtensions, ListsBehindTheirPrefix) {
    // The argument is put in front of each extension, giving a suffix with a dot or a name filter
    // with a star and a dot. Checking first and last also fixes the list order.
    EXPECT_EQ(mediaFileExtensions(QStringLiteral(".")).first(), QStringLiteral(".zvx"));
    EXPECT_EQ(mediaFileExtensions(QStringLiteral(".")).size(), 10);
    EXPECT_EQ(mediaFileExtensions(QStringLiteral("*.")).last(), QStringLiteral("*.aac"));
    QStringList images = imageSequenceFileExtensions(QString());
    // Sorted because only the set of extensions matters here, not their order.
    images.sort();
    EXPECT_EQ(images, (QStringList{"bmp", "dpx", "gif", "jpeg", "jpg", "photo", "png", "tga", "tif", "tiff"}));
}

} // namespace
