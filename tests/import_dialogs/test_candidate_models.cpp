// The two models that present a drop's image results to the import dialogs: their rows, their
// roles read and written, and the results they give back.
#include "framework/qt_message_capture.h"
#include "import_fixtures.h"

#include "common/mediaimport/imagesequencecandidatemodel.h"
#include "common/mediaimport/stillimagecandidatemodel.h"

#include <gtest/gtest.h>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include <cmath>
#include <limits>

namespace tessarine {
namespace {

using images::ImageResultType;
using images::ImagesResult;
using SequenceRole = ImageSequenceCandidateModel::ImageSequenceRoles;
using StillRole = StillImageCandidateModel::StillImageRoles;

// Written to the duration roles as the value for an endless still image. The two models store it
// differently: the sequence model turns it into 10 s plus a flag, the still-image model keeps the
// infinity itself.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Two sequence results around one still-image result of three images.
QList<ImagesResult> mixedResults() {
    // The position in this list matters to the tests: sequence row 0 is result 0, sequence row 1
    // is result 2, and the three still-image rows are the images of result 1. The second sequence
    // has 90 frames but only 4 still images, so a mix-up of the two counts shows.
    return {test::sequenceResult(QStringLiteral("shots_a"), 100),
            test::stillResult({QStringLiteral("/media/a.png"), QStringLiteral("/media/b.png"),
                               QStringLiteral("/media/c.png")}),
            test::sequenceResult(QStringLiteral("shots_b"), 90, 25.0, 4)};
}

// Counts the messages logged under the model tester's own category. Other warnings, such as those
// a model writes about an unknown role, are left out of the count.
int modelTesterComplaints(const test::QtMessageCapture& log) {
    int n = 0;
    for (const auto& message : log.messages())
        if (message.category.startsWith(QLatin1String("qt.modeltest")))
            ++n;
    return n;
}

// Runs both models through each kind of change they offer while a model tester listens to their
// signals. The tester checks the model's structure again on each signal, so a row change announced
// in the wrong order shows up as a logged complaint.
TEST(ImportCandidateModels, PassTheModelTesterThroughResetsEditsAndRemovals) {
    // The log stands outside the inner block, so it is in place before the testers are built and
    // still there after testers and models are destroyed.
    test::QtMessageCapture log;
    {
        ImageSequenceCandidateModel sequences;
        StillImageCandidateModel stills;
        // In this mode the tester logs a warning for a broken rule instead of failing through
        // QtTest or aborting, which is what lets the messages be counted under GoogleTest.
        const auto mode = QAbstractItemModelTester::FailureReportingMode::Warning;
        // The testers are attached while the models are still empty, so the first fill is watched
        // too. Being declared after the models, they are destroyed before them.
        QAbstractItemModelTester sequenceTester(&sequences, mode), stillTester(&stills, mode);

        sequences.setImageResults(mixedResults());
        stills.setImageResults(mixedResults());
        EXPECT_TRUE(sequences.setData(sequences.index(1, 0), QStringLiteral("renamed"),
                                      SequenceRole::NameRole));
        EXPECT_TRUE(sequences.setData(sequences.index(0, 0), 30, SequenceRole::FpsRole));
        EXPECT_TRUE(sequences.setData(sequences.index(0, 0), kInfinity,
                                      SequenceRole::StillImageDurationRole));
        // For a sequence a type write is a plain data change. The matching write on the
        // still-image model below takes its row away.
        EXPECT_TRUE(sequences.setData(sequences.index(1, 0),
                                      QVariant::fromValue(ImageResultType::StillImage),
                                      SequenceRole::ImageTypeRole));
        // Row 0 is the first sequence. The type change above left both rows in place, so one row
        // remains afterwards.
        EXPECT_TRUE(sequences.removeRows(0, 1));
        EXPECT_TRUE(stills.setData(stills.index(2, 0), 4.5, StillRole::DurationSecondsRole));
        // This write removes row 1 from inside setData, so the tester sees a row removal here and
        // not only changed data.
        EXPECT_TRUE(stills.setData(stills.index(1, 0),
                                   QVariant::fromValue(ImageResultType::ImageSequence),
                                   StillRole::ImageTypeRole));
        // Going to no rows and back to filled ones checks the reset in both directions, with the
        // edits and removals above already behind it.
        sequences.setImageResults({});
        stills.setImageResults({});
        sequences.setImageResults(mixedResults());
        stills.setImageResults(mixedResults());
    }
    EXPECT_EQ(modelTesterComplaints(log), 0);
}

TEST(ImportCandidateModels, RowsComeFromSequencesAndFromStillImageResults) {
    ImageSequenceCandidateModel sequences;
    StillImageCandidateModel stills;
    // Both spies are set before the fill: one call must give one change signal and one model
    // reset, not one for each result.
    QSignalSpy sequencesChanged(&sequences, &ImageSequenceCandidateModel::imageResultsChanged);
    QSignalSpy sequencesReset(&sequences, &QAbstractItemModel::modelReset);
    sequences.setImageResults(mixedResults());
    stills.setImageResults(mixedResults());
    EXPECT_EQ(sequencesChanged.count(), 1);
    EXPECT_EQ(sequencesReset.count(), 1);

    // The frames held by sequence results are no still-image rows.
    ASSERT_EQ(sequences.rowCount(), 2);
    // Three rows are the images of the still-image result alone. With the frames of the two
    // sequence results, 100 and 4, there would be 107.
    ASSERT_EQ(stills.rowCount(), 3);
    // There is one column for each role, so a new role also changes these counts. Views that ask
    // by column rely on the columns following the order of the roles.
    EXPECT_EQ(sequences.columnCount(), 10);
    EXPECT_EQ(stills.columnCount(), 6);
    // A flat model must answer 0 below a valid index, otherwise a tree view would look for
    // children under each row.
    EXPECT_EQ(sequences.rowCount(sequences.index(0, 0)), 0);
    EXPECT_EQ(stills.columnCount(stills.index(0, 0)), 0);
    EXPECT_EQ(sequences.data(sequences.index(1, 0), SequenceRole::NameRole).toString(),
              QStringLiteral("shots_b"));

    // get() gives QML a row as a map keyed by role names. The name is the last part of the path:
    // "/media/c.png" gives "c.png".
    const QVariantMap third = stills.get(2);
    EXPECT_EQ(third.value(QStringLiteral("name")).toString(), QStringLiteral("c.png"));
    EXPECT_EQ(third.value(QStringLiteral("filePath")).toString(), QStringLiteral("/media/c.png"));
    EXPECT_EQ(third.value(QStringLiteral("durationSeconds")).toDouble(), 10.0);
    EXPECT_EQ(third.value(QStringLiteral("imageType")).value<ImageResultType>(),
              ImageResultType::StillImage);
    // The map leaves this role out, so a script that needs the flag can't take it from get().
    EXPECT_FALSE(third.contains(QStringLiteral("hasInfiniteDuration")));
    EXPECT_EQ(stills.data(stills.index(2, 0), StillRole::PathRole).toString(),
              QStringLiteral("/media/c.png"));
    // With no role given, data() is asked for the display role, and the column picks the value:
    // column 1 is the name.
    EXPECT_EQ(stills.data(stills.index(2, 1)).toString(), QStringLiteral("c.png"));
    // A row past the end or below 0 gives an empty map, so a caller can pass a current index of -1
    // without checking it first.
    EXPECT_TRUE(stills.get(3).isEmpty());
    EXPECT_TRUE(stills.get(-1).isEmpty());

    const QHash<int, QByteArray> names = sequences.roleNames();
    EXPECT_EQ(names.value(SequenceRole::IdRole), "id");
    EXPECT_EQ(names.value(SequenceRole::ImageTypeRole), "imageType");
    EXPECT_EQ(stills.roleNames().value(StillRole::FileSystemRole), "fileSystem");
    EXPECT_FALSE(sequences.headerData(0, Qt::Horizontal).isValid());
}

// Reads row 1, which is result 2 of the list, so a model that took the row number for the result's
// position would read the still-image result instead.
TEST(ImportCandidateModels, SequenceRolesReadTheCandidateAndItsResult) {
    ImageSequenceCandidateModel model;
    model.setImageResults(mixedResults());
    const QModelIndex second = model.index(1, 0);
    struct Case {
        int role;
        QVariant expected;
    } cases[] = {
        {SequenceRole::IdRole,
         QUrl::fromLocalFile(QStringLiteral("/media/shots_b/frame_%04d.png"))},
        {SequenceRole::NameRole, QStringLiteral("shots_b")},
        {SequenceRole::StartFrameRole, quint64(1)},
        {SequenceRole::EndFrameRole, quint64(90)},
        {SequenceRole::FpsRole, 25.0},
        {SequenceRole::FrameCountRole, quint64(90)},
        {SequenceRole::StillImageCountRole, quint64(4)},
        {SequenceRole::DurationStringRole, QStringLiteral("00:03")},
        {SequenceRole::StillImageDurationRole, quint64(10)},
    };
    // Each value is read twice, by role and by column. The column is the distance from the first
    // role, so the roles must stay consecutive. The duration text comes from 90 frames at 25 fps:
    // 3.6 s, shown as "00:03".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        EXPECT_EQ(model.data(second, c.role), c.expected);
        // Widget views ask by column with the display role.
        EXPECT_EQ(model.data(model.index(1, c.role - SequenceRole::IdRole)), c.expected);
    }
    EXPECT_EQ(model.data(second, SequenceRole::ImageTypeRole).value<ImageResultType>(),
              ImageResultType::ImageSequence);

    // Capturing starts only here, so the count below covers the unsupported role and nothing from
    // the reads above.
    test::QtMessageCapture log;
    EXPECT_FALSE(model.data(second, Qt::ToolTipRole).isValid());
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Unable to handle role")), 1);
    EXPECT_FALSE(model.data(second, SequenceRole::RoleCount).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), SequenceRole::NameRole).isValid());
}

TEST(ImportCandidateModels, DurationTextCountsWholeSeconds) {
    // Fractions are cut, not rounded: 599.99 gives "09:59" and not "10:00". The hours appear from
    // 3600 s on, 359999 is 99 h 59 min 59 s, and a negative time is shown as zero.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{0, "00:00"},       {75.5, "01:15"},    {599.99, "09:59"},    {3599.9, "59:59"},
                 {3600, "01:00:00"}, {3725, "01:02:05"}, {359999, "99:59:59"}, {-4, "00:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(ImageSequenceCandidateModel::durationToString(c.seconds),
                  QString::fromLatin1(c.text))
            << c.seconds;

    // A sequence without a rate plays for no time at all.
    ImageSequenceCandidateModel model;
    // Dividing 90 frames by a rate of 0 would give no finite time, so the model has to answer this
    // case separately.
    model.setImageResults({test::sequenceResult(QStringLiteral("still_born"), 90, 0.0)});
    EXPECT_EQ(model.data(model.index(0, 0), SequenceRole::DurationStringRole).toString(),
              QStringLiteral("00:00"));
}

// What a write stores, and what it refuses: nothing but a usable value reaches the results.
TEST(ImportCandidateModels, SequenceWritesStoreOnlyUsableValues) {
    // Values come as numbers and as strings, because a text field hands over what was typed.
    // Counts and the duration text are derived from other values and therefore refuse writes.
    const struct {
        const char* name;
        int role;
        QVariant value;
        bool accepted;
    } cases[] = {
        {"a name", SequenceRole::NameRole, QStringLiteral("Intro"), true},
        {"a rate", SequenceRole::FpsRole, 30, true},
        {"a typed rate", SequenceRole::FpsRole, QStringLiteral("48"), true},
        {"no rate", SequenceRole::FpsRole, 0, false},
        {"an empty rate", SequenceRole::FpsRole, QString(), false},
        {"a negative rate", SequenceRole::FpsRole, -25, false},
        {"a start frame", SequenceRole::StartFrameRole, 5, true},
        {"a negative start frame", SequenceRole::StartFrameRole, -1, false},
        {"an end frame", SequenceRole::EndFrameRole, QStringLiteral("40"), true},
        {"the frame count", SequenceRole::FrameCountRole, 7, false},
        {"the still-image count", SequenceRole::StillImageCountRole, 7, false},
        {"the duration text", SequenceRole::DurationStringRole, QStringLiteral("00:01"), false},
        {"a still duration", SequenceRole::StillImageDurationRole, QStringLiteral("2.5"), true},
        {"no still duration", SequenceRole::StillImageDurationRole, QStringLiteral("0"), false},
        {"an empty still duration", SequenceRole::StillImageDurationRole, QString(), false},
        {"a still duration that is no number", SequenceRole::StillImageDurationRole, std::nan(""),
         false},
        {"the still images' type", SequenceRole::ImageTypeRole, int(ImageResultType::StillImage),
         true},
        {"a type that does not exist", SequenceRole::ImageTypeRole, 7, false},
    };
    // Each case starts from a fresh model, so an accepted write can't influence the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageSequenceCandidateModel model;
        model.setImageResults(mixedResults());
        // This copy is the reference for both outcomes: the whole list must equal it after a
        // refusal, and the untouched results must equal theirs after a write.
        const QList<ImagesResult> before = model.imageResults();
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        EXPECT_EQ(model.setData(model.index(1, 0), c.value, c.role), c.accepted);
        // A refused write must also stay silent, otherwise views would refresh for a change that
        // did not happen.
        EXPECT_EQ(changed.count(), c.accepted ? 1 : 0);
        if (!c.accepted) {
            EXPECT_EQ(model.imageResults(), before);
            continue;
        }
        // Row 1 is result 2, so results 0 and 1 must come through unchanged.
        EXPECT_EQ(model.imageResults().at(0), before.at(0));
        EXPECT_EQ(model.imageResults().at(1), before.at(1));
        EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model.index(1, 0));
        // The signal spans the whole row, columns 0 to 9, because one write can change derived
        // values as well: a new rate also changes the duration text.
        EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model.index(1, 9));
    }

    ImageSequenceCandidateModel model;
    model.setImageResults(mixedResults());
    ASSERT_TRUE(model.setData(model.index(1, 0), 2.5, SequenceRole::StillImageDurationRole));
    // The one value written to the row goes to each still image of its result, here four of them.
    for (const images::StillImage& image : model.imageResults().at(2).stillImages) {
        EXPECT_EQ(image.durationSeconds, 2.5);
        EXPECT_FALSE(image.hasInfiniteDuration);
    }
    // The role answers in whole seconds, so 2.5 reads back as 2 although the images hold 2.5.
    // Reading the role and writing it back would lose the fraction.
    EXPECT_EQ(model.data(model.index(1, 0), SequenceRole::StillImageDurationRole).toULongLong(),
              2u);

    test::QtMessageCapture log;
    // A role the model does not write is refused with a warning, in contrast to a bad value or a
    // missing row. The edit role is one of these: writes must name one of the model's own roles.
    EXPECT_FALSE(model.setData(model.index(1, 0), 1, SequenceRole::RoleCount));
    EXPECT_FALSE(model.setData(model.index(1, 0), 1, Qt::EditRole));
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Unable to write data")), 2);
    // Rows that do not exist are refused without a word.
    EXPECT_FALSE(model.setData(model.index(2, 0), 1, SequenceRole::FpsRole));
    EXPECT_FALSE(model.setData(QModelIndex(), 1, SequenceRole::FpsRole));
    // The total is still two, which shows that the two refused rows above logged nothing.
    EXPECT_EQ(log.messages().size(), 2u);
}

// The sequence model does not store an infinity. It puts 10 s and the infinite flag into each
// image, so code that reads only the seconds can't tell an endless image from one of 10 s.
TEST(ImportCandidateModels, InfiniteStillDurationKeepsTenSecondsWithTheFlag) {
    ImageSequenceCandidateModel model;
    model.setImageResults(mixedResults());
    ASSERT_TRUE(model.setData(model.index(0, 0), kInfinity, SequenceRole::StillImageDurationRole));
    const ImagesResult result = model.imageResults().at(0);
    // Checked before the loop, since a loop over no images would pass without testing anything.
    ASSERT_EQ(result.stillImages.size(), 100);
    for (const images::StillImage& image : result.stillImages) {
        EXPECT_EQ(image.durationSeconds, 10.0);
        EXPECT_TRUE(image.hasInfiniteDuration);
    }
    EXPECT_EQ(model.data(model.index(0, 0), SequenceRole::StillImageDurationRole).toULongLong(),
              10u);
    // The other sequence's frames keep their duration.
    EXPECT_FALSE(model.imageResults().at(2).stillImages.first().hasInfiniteDuration);

    // A sequence whose result holds no frames answers 0.
    model.setImageResults({test::sequenceResult(QStringLiteral("empty"), 10, 60.0, 0)});
    // The duration role is read from the result's still images, so with none there is no value to
    // show, even though the sequence itself has 10 frames.
    EXPECT_EQ(model.data(model.index(0, 0), SequenceRole::StillImageDurationRole).toInt(), 0);
}

// A sequence keeps its row after the type write, so the operator can still change it back. The
// signal carries the result with its new type already set and its candidate still in place.
TEST(ImportCandidateModels, TypeWriteOfASequenceKeepsTheRowAndTellsTheResult) {
    ImageSequenceCandidateModel model;
    model.setImageResults(mixedResults());
    QSignalSpy typeChanged(&model, &ImageSequenceCandidateModel::imageResultTypeChanged);
    ASSERT_TRUE(model.setData(model.index(1, 0), QVariant::fromValue(ImageResultType::StillImage),
                              SequenceRole::ImageTypeRole));
    EXPECT_EQ(model.rowCount(), 2);
    ASSERT_EQ(typeChanged.count(), 1);
    const auto told = typeChanged.at(0).at(0).value<ImagesResult>();
    EXPECT_EQ(told.type, ImageResultType::StillImage);
    EXPECT_EQ(told.imageSequence->name, QStringLiteral("shots_b"));
    // The model's own list holds the new type as well, at position 2, so accepting the dialog
    // needs no further step for it.
    EXPECT_EQ(model.imageResults().at(2).type, ImageResultType::StillImage);
    EXPECT_EQ(model.data(model.index(1, 0), SequenceRole::ImageTypeRole).value<ImageResultType>(),
              ImageResultType::StillImage);
}

TEST(ImportCandidateModels, RemovingSequencesRemovesTheirResultsWithTheirImages) {
    // With the third sequence the list has four results: sequences at 0, 2 and 3, and the
    // still-image result at 1.
    QList<ImagesResult> three = mixedResults();
    three.append(test::sequenceResult(QStringLiteral("shots_c"), 60));
    ImageSequenceCandidateModel model;
    model.setImageResults(three);
    ASSERT_EQ(model.rowCount(), 3);

    // Refused are an empty count, a negative row, a range that runs past the end (rows 2 and 3 of
    // three) and a parent that is a row. None of them may remove a part of the range.
    EXPECT_FALSE(model.removeRows(0, 0));
    EXPECT_FALSE(model.removeRows(-1, 1));
    EXPECT_FALSE(model.removeRows(2, 2));
    EXPECT_FALSE(model.removeRows(0, 1, model.index(0, 0)));
    EXPECT_EQ(model.rowCount(), 3);

    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // Rows 0 and 1 stand for results 0 and 2, which are not neighbours in the list. Removing two
    // consecutive results would take the still images and leave the second sequence.
    ASSERT_TRUE(model.removeRows(0, 2));
    // Both rows go in one signal, whose arguments are the parent, the first and the last row.
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 0);
    EXPECT_EQ(removed.at(0).at(2).toInt(), 1);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0, 0), SequenceRole::NameRole).toString(),
              QStringLiteral("shots_c"));
    // The still-image result between them stays.
    const QList<ImagesResult> left = model.imageResults();
    // Two of four results are left: the still images and the third sequence, in their old order.
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left.at(0).type, ImageResultType::StillImage);
    EXPECT_EQ(left.at(1).imageSequence->name, QStringLiteral("shots_c"));
}

// The results handed out share their storage with the model's until one side changes: an
// edit after a read must reach the model and leave the copy alone.
TEST(ImportCandidateModels, EditsAfterAReadReachTheModelAndNotTheCopy) {
    ImageSequenceCandidateModel sequences;
    StillImageCandidateModel stills;
    sequences.setImageResults(mixedResults());
    stills.setImageResults(mixedResults());
    // The copies must live until the end of the test. While they do, the storage is shared, and an
    // edit has to detach the model's side first.
    const QList<ImagesResult> sequenceCopy = sequences.imageResults();
    const QList<ImagesResult> stillCopy = stills.imageResults();

    ASSERT_TRUE(
        sequences.setData(sequences.index(0, 0), QStringLiteral("Intro"), SequenceRole::NameRole));
    ASSERT_TRUE(stills.setData(stills.index(1, 0), 3.0, StillRole::DurationSecondsRole));
    EXPECT_EQ(sequences.data(sequences.index(0, 0), SequenceRole::NameRole).toString(),
              QStringLiteral("Intro"));
    // The edit is looked up through the row and through the results. A model that kept a pointer
    // into the old shared storage could show the new name in one and the old name in the other.
    EXPECT_EQ(sequences.imageResults().at(0).imageSequence->name, QStringLiteral("Intro"));
    EXPECT_EQ(sequenceCopy.at(0).imageSequence->name, QStringLiteral("shots_a"));
    EXPECT_EQ(stills.data(stills.index(1, 0), StillRole::DurationSecondsRole).toDouble(), 3.0);
    // Still-image row 1 is image 1 of result 1, so both positions happen to be 1 here.
    EXPECT_EQ(stills.imageResults().at(1).stillImages.at(1).durationSeconds, 3.0);
    EXPECT_EQ(stillCopy.at(1).stillImages.at(1).durationSeconds, 10.0);
}

TEST(ImportCandidateModels, StillImageRowsWriteTheirImages) {
    // The name is refused because it follows from the path. Writing the still-image type is
    // refused too, since a row of this model has that type already.
    const struct {
        const char* name;
        int role;
        QVariant value;
        bool accepted;
    } cases[] = {
        {"a path", StillRole::PathRole, QStringLiteral("/media/z.png"), true},
        {"the name", StillRole::NameRole, QStringLiteral("z.png"), false},
        {"a duration", StillRole::DurationSecondsRole, 4.5, true},
        {"an infinite duration", StillRole::DurationSecondsRole, kInfinity, true},
        {"no duration", StillRole::DurationSecondsRole, 0, false},
        {"an empty duration", StillRole::DurationSecondsRole, QString(), false},
        {"the infinite flag", StillRole::HasInfiniteDurationRole, true, true},
        {"the file system", StillRole::FileSystemRole, QVariant(), false},
        {"the still-image type", StillRole::ImageTypeRole,
         QVariant::fromValue(ImageResultType::StillImage), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StillImageCandidateModel model;
        model.setImageResults(mixedResults());
        const QList<ImagesResult> before = model.imageResults();
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        EXPECT_EQ(model.setData(model.index(1, 0), c.value, c.role), c.accepted);
        EXPECT_EQ(changed.count(), c.accepted ? 1 : 0);
        // No write in this table takes a row away; only the change to a sequence does that.
        EXPECT_EQ(model.rowCount(), 3);
        if (!c.accepted) {
            EXPECT_EQ(model.imageResults(), before);
            continue;
        }
        // An infinite duration must read back as an infinity here, unlike in the sequence model.
        // For the flag, the stored image is checked instead of the role.
        if (c.role == StillRole::DurationSecondsRole)
            EXPECT_EQ(model.data(model.index(1, 0), c.role).toDouble(), c.value.toDouble());
        else if (c.role != StillRole::HasInfiniteDurationRole)
            EXPECT_EQ(model.data(model.index(1, 0), c.role), c.value);
        else
            EXPECT_TRUE(model.imageResults().at(1).stillImages.at(1).hasInfiniteDuration);
        // Only the row's image changed.
        EXPECT_EQ(model.imageResults().at(1).stillImages.at(0), before.at(1).stillImages.at(0));
        EXPECT_EQ(model.imageResults().at(1).stillImages.at(2), before.at(1).stillImages.at(2));
    }

    StillImageCandidateModel model;
    model.setImageResults(mixedResults());
    // Changing the path changes the name with it, which is the one way to rename a row.
    ASSERT_TRUE(model.setData(model.index(0, 0), QStringLiteral("/media/new/name.png"),
                              StillRole::PathRole));
    EXPECT_EQ(model.data(model.index(0, 0), StillRole::NameRole).toString(),
              QStringLiteral("name.png"));
}

// The type belongs to the whole result but a row is a single image, so the write changes the type
// for all three images and yet removes only the row it was made on.
TEST(ImportCandidateModels, StillImageTurnedIntoASequenceLeavesTheRows) {
    StillImageCandidateModel model;
    model.setImageResults(mixedResults());
    int told = 0;
    // The signal passes the result by reference. The slot already sees the new type, so the change
    // is made before the signal goes out.
    QObject::connect(&model, &StillImageCandidateModel::imageResultTypeChanged,
                     [&](ImagesResult& result) {
                         ++told;
                         EXPECT_EQ(result.type, ImageResultType::ImageSequence);
                     });
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    ASSERT_TRUE(model.setData(model.index(1, 0), int(ImageResultType::ImageSequence),
                              StillRole::ImageTypeRole));
    EXPECT_EQ(told, 1);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    // The other images of that result stay until the next reset; the result keeps its images.
    ASSERT_EQ(model.rowCount(), 2);
    // The row for "c.png" has moved up from 2 to 1, so a row number kept from before the write now
    // points at another image.
    EXPECT_EQ(model.get(1).value(QStringLiteral("name")).toString(), QStringLiteral("c.png"));
    EXPECT_EQ(model.imageResults().at(1).stillImages.size(), 3);
    EXPECT_EQ(model.imageResults().at(1).type, ImageResultType::ImageSequence);
    // Feeding the model its own results rebuilds the rows from the types. The only still-image
    // result is now a sequence, so no row is left.
    model.setImageResults(model.imageResults());
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
} // namespace tessarine
