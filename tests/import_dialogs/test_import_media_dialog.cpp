// The Import media dialog driven as the operator does: its tabs, the common and the
// per-sequence settings of image sequences, the still-image duration, and what accepting and
// rejecting leave in the candidate models.
#include "dialog_driver.h"

#include <QtTest/QSignalSpy>

#include <cmath>

namespace tessarine {
namespace {

using images::ImageResultType;
using images::ImagesResult;
using SequenceRole = ImageSequenceCandidateModel::ImageSequenceRoles;

// Writes one list element for each name into QML source. The name goes between quotes without
// escaping, so it must not contain a quote or a backslash.
QByteArray otherMediaElements(const QStringList& names) {
    QByteArray elements;
    for (const QString& name : names)
        elements += "    ListElement { name: \"" + name.toUtf8() + "\" }\n";
    return elements;
}

// The dialog over its own two models, filled from the results as the media view fills them.
class ImportDialog {
public:
    // Fills both models first, then builds the window from QML source and hands it the models. The
    // extra text is placed inside the dialog's root object, so a test can add properties and
    // handlers of its own.
    ImportDialog(const QList<ImagesResult>& results, const QStringList& otherMedia = {},
                 const QByteArray& extra = {}) {
        sequences.setImageResults(results);
        stills.setImageResults(results);
        window = test::createWindow("import QtQuick\nimport ZvCommon\n"
                                    "ImportMediaDialog {\n  otherMediasModel: ListModel {\n" +
                                    otherMediaElements(otherMedia) + "  }\n" + extra + "}\n");
        // On failure the driver stays null, so a test must check the window before it uses the
        // driver or one of the helpers built on it.
        if (!window)
            return;
        // The models are set as plain object pointers and remain members of this class. The window
        // only refers to them.
        window->setProperty("sequenceModel", QVariant::fromValue<QObject*>(&sequences));
        window->setProperty("stillImagesModel", QVariant::fromValue<QObject*>(&stills));
        driver = std::make_unique<test::DialogDriver>(window.get());
    }

    QString name(int row) const {
        return sequences.data(sequences.index(row, 0), SequenceRole::NameRole).toString();
    }
    double fps(int row) const {
        return sequences.data(sequences.index(row, 0), SequenceRole::FpsRole).toDouble();
    }
    // The common and the individual settings contain input fields with the same object names. The
    // two helpers give the item to search in, so that typing reaches the intended field.
    QQuickItem* commonValues() const {
        return driver->item(QStringLiteral("commonSequenceValues"));
    }
    QQuickItem* rowValues() const {
        return driver->item(QStringLiteral("individualSequenceValues"));
    }

    // The order of the members matters: they are destroyed from the last to the first, so the
    // driver goes before its window and the window before the models it shows.
    ImageSequenceCandidateModel sequences;
    StillImageCandidateModel stills;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<test::DialogDriver> driver;
};

// Sequence rows 0 and 1 are results 0 and 2. The three still images come from three separate
// results, and the 3 and 4 frames of the sequences must not be added to them.
QList<ImagesResult> twoSequencesAndStills() {
    return {test::sequenceResult(QStringLiteral("shots_a"), 100, 60.0, 3),
            test::stillResult({QStringLiteral("/media/a.png")}),
            test::sequenceResult(QStringLiteral("shots_b"), 90, 25.0, 4),
            test::stillResult({QStringLiteral("/media/b.png")}),
            test::stillResult({QStringLiteral("/media/c.png")})};
}

// The tab bar is hidden when only one kind of media is there. A missing text in the table stands
// for a tab that has nothing to show.
TEST(ImportMediaDialog, TabsCountTheirPagesAndTheDialogOpensOnTheFirstWithContent) {
    const QList<ImagesResult> sequencesOnly = {test::sequenceResult(QStringLiteral("s"), 60)};
    const QList<ImagesResult> stillsOnly = {test::stillResult({QStringLiteral("/m/x.png")})};
    const struct {
        const char* name;
        QList<ImagesResult> results;
        QStringList other;
        bool tabBar;
        int page;
        const char* texts[3];
    } cases[] = {
        {"all three",
         twoSequencesAndStills(),
         {QStringLiteral("clip.mov")},
         true,
         0,
         {"Images sequences (2)", "Still images (3)", "Other media (1)"}},
        {"stills and other media",
         stillsOnly,
         {QStringLiteral("a.mov"), QStringLiteral("b.wav")},
         true,
         1,
         {nullptr, "Still images (1)", "Other media (2)"}},
        {"other media only",
         {},
         {QStringLiteral("a.mov")},
         false,
         2,
         {nullptr, nullptr, "Other media (1)"}},
        {"sequences only", sequencesOnly, {}, false, 0, {"Images sequences (1)", nullptr, nullptr}},
    };
    // Each case builds its own dialog, because the page to open on is chosen from the content it
    // starts with.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImportDialog dialog(c.results, c.other);
        ASSERT_TRUE(dialog.window);
        ASSERT_TRUE(dialog.driver->show());
        QQuickItem* tabBar = dialog.driver->item(QStringLiteral("importTabBar"));
        ASSERT_TRUE(tabBar);
        EXPECT_EQ(tabBar->isVisible(), c.tabBar);
        // Page numbers are fixed, whichever tabs are shown: 0 for sequences, 1 for still images, 2
        // for other media. With stills and other media the dialog therefore opens on 1, not 0.
        EXPECT_EQ(tabBar->property("currentIndex").toInt(), c.page);
        EXPECT_EQ(
            dialog.driver->item(QStringLiteral("importPages"))->property("currentIndex").toInt(),
            c.page);
        const char* tabNames[] = {"imageSequencesTab", "stillImagesTab", "otherMediasTab"};
        // The names are in page order, so the index fits the texts of the case. A tab without
        // content still exists and is only narrowed to width 0, which is why it is looked up in
        // both branches.
        for (int i = 0; i < 3; ++i) {
            QQuickItem* tab = dialog.driver->item(QString::fromLatin1(tabNames[i]));
            ASSERT_TRUE(tab);
            if (c.texts[i]) {
                EXPECT_EQ(tab->property("text").toString(), QString::fromLatin1(c.texts[i]));
                EXPECT_GT(tab->width(), 0);
            } else {
                EXPECT_EQ(tab->width(), 0);
            }
        }
    }
}

// A click on a tab shows its page.
TEST(ImportMediaDialog, TabsSwitchThePages) {
    // With content for all three pages the tab bar is shown, so each of its tabs can be clicked.
    ImportDialog dialog(twoSequencesAndStills(), {QStringLiteral("clip.mov")});
    ASSERT_TRUE(dialog.window);
    ASSERT_TRUE(dialog.driver->show());
    QQuickItem* pages = dialog.driver->item(QStringLiteral("importPages"));
    dialog.driver->click(QStringLiteral("otherMediasTab"));
    EXPECT_EQ(pages->property("currentIndex").toInt(), 2);
    EXPECT_TRUE(dialog.driver->item(QStringLiteral("otherMediaList"))->isVisible());
    dialog.driver->click(QStringLiteral("stillImagesTab"));
    EXPECT_EQ(pages->property("currentIndex").toInt(), 1);
    // Three is the number of still-image rows. The frames that belong to the two sequences are not
    // part of it.
    EXPECT_EQ(
        dialog.driver->item(QStringLiteral("stillImagesEdit"))->property("imageCount").toInt(), 3);
}

// "Apply the same settings to all" is the choice at start: untouched, it keeps every
// sequence's folder name and rate.
TEST(ImportMediaDialog, AcceptingUntouchedKeepsEachSequencesNameAndRate) {
    ImportDialog dialog(twoSequencesAndStills());
    ASSERT_TRUE(dialog.window);
    ASSERT_TRUE(dialog.driver->show());
    EXPECT_TRUE(
        dialog.driver->item(QStringLiteral("applyToAllRadioButton"))->property("checked").toBool());
    QQuickItem* edit = dialog.driver->item(QStringLiteral("imageSequenceEdit"));
    EXPECT_TRUE(edit->property("useForAll").toBool());
    // The common name starts empty, and an empty name is not applied on accept. A folder name
    // filled in here would overwrite the names of both sequences.
    EXPECT_EQ(edit->property("nameForAllSequences").toString(), QString());
    EXPECT_EQ(
        dialog.driver->item(QStringLiteral("sequenceCountLabel"))->property("text").toString(),
        QStringLiteral("2 sequence(s) detected."));

    // The spy takes the signal by its text, because it is looked up on a window type that comes
    // from QML. It must exist before the click, which closes the dialog.
    QSignalSpy accepted(dialog.window.get(), SIGNAL(accepted()));
    dialog.driver->click(dialog.driver->button(QStringLiteral("Import")));
    ASSERT_EQ(accepted.count(), 1);
    EXPECT_FALSE(dialog.window->isVisible());
    EXPECT_EQ(dialog.name(0), QStringLiteral("shots_a"));
    EXPECT_EQ(dialog.name(1), QStringLiteral("shots_b"));
    // The two rates differ from the start, so a default rate written to both sequences would show
    // in at least one of them.
    EXPECT_EQ(dialog.fps(0), 60.0);
    EXPECT_EQ(dialog.fps(1), 25.0);
    EXPECT_EQ(dialog.window->property("stillImageDurationSeconds").toDouble(), 10.0);
}

// The common values reach every sequence when the dialog accepts, before its user reads the
// models, and only as far as the operator entered them: a refused rate changes nothing.
TEST(ImportMediaDialog, CommonSettingsReachEverySequenceOnAcceptAsTyped) {
    // Name and rate are applied independently: with a rate of 0 the name still reaches both
    // sequences while the rates stay 60 and 25.
    const struct {
        const char* name;
        QString commonName;
        QString commonFps;
        QString names[2];
        double rates[2];
    } cases[] = {
        {"name and rate",
         QStringLiteral("Take"),
         QStringLiteral("30"),
         {QStringLiteral("Take"), QStringLiteral("Take")},
         {30, 30}},
        {"a rate of 0",
         QStringLiteral("Take"),
         QStringLiteral("0"),
         {QStringLiteral("Take"), QStringLiteral("Take")},
         {60, 25}},
        {"an empty rate",
         QString(),
         QString(),
         {QStringLiteral("shots_a"), QStringLiteral("shots_b")},
         {60, 25}},
        {"only a rate",
         QString(),
         QStringLiteral("24"),
         {QStringLiteral("shots_a"), QStringLiteral("shots_b")},
         {24, 24}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The added handler reads the name of row 1 at the moment the signal arrives. QML asks by
        // number here, so the 258 has to follow if the role numbers of the model change.
        ImportDialog dialog(twoSequencesAndStills(), {},
                            "  property string nameSeenOnAccept\n"
                            "  onAccepted: nameSeenOnAccept = sequenceModel.data("
                            "sequenceModel.index(1, 0), 258)\n");
        ASSERT_TRUE(dialog.window);
        ASSERT_TRUE(dialog.driver->show());
        QQuickItem* common = dialog.commonValues();
        // A null string in the table means that the field is not touched at all, which differs
        // from typing an empty text into it.
        if (!c.commonName.isNull())
            dialog.driver->type(QStringLiteral("sequenceNameInput"), c.commonName, common);
        if (!c.commonFps.isNull())
            dialog.driver->type(QStringLiteral("sequenceFpsInput"), c.commonFps, common);
        // Nothing is written before the dialog accepts.
        EXPECT_EQ(dialog.name(0), QStringLiteral("shots_a"));
        // The common values wait in the dialog until it accepts, whereas the individual fields
        // write to the model as they are typed in.
        EXPECT_EQ(dialog.fps(1), 25.0);

        dialog.driver->click(dialog.driver->button(QStringLiteral("Import")));
        EXPECT_FALSE(dialog.window->isVisible());
        for (int row = 0; row < 2; ++row) {
            EXPECT_EQ(dialog.name(row), c.names[row]) << row;
            EXPECT_EQ(dialog.fps(row), c.rates[row]) << row;
        }
        // Values written only after the signal would pass the checks above but leave the old name
        // here, and a handler of the signal would import old settings.
        EXPECT_EQ(dialog.window->property("nameSeenOnAccept").toString(), c.names[1]);
    }
}

TEST(ImportMediaDialog, IndividualSettingsChangeOnlyTheShownSequence) {
    ImportDialog dialog(twoSequencesAndStills());
    ASSERT_TRUE(dialog.window);
    ASSERT_TRUE(dialog.driver->show());
    test::DialogDriver& ui = *dialog.driver;
    QQuickItem* previous = ui.item(QStringLiteral("previousSequenceButton"));
    QQuickItem* next = ui.item(QStringLiteral("nextSequenceButton"));
    // There is a second sequence, but stepping is off while the common settings are chosen.
    EXPECT_FALSE(next->isEnabled());

    ui.click(QStringLiteral("applyIndividuallyRadioButton"));
    EXPECT_FALSE(ui.item(QStringLiteral("imageSequenceEdit"))->property("useForAll").toBool());
    // The individual settings start on the first sequence, so there is nothing to go back to. On
    // the second of two, after the click on next, the buttons swap their states.
    EXPECT_FALSE(previous->isEnabled());
    ASSERT_TRUE(next->isEnabled());
    // The same item is used for both sequences: stepping changes the values in its fields, not the
    // item.
    QQuickItem* values = dialog.rowValues();
    EXPECT_EQ(ui.textOf(ui.item(QStringLiteral("sequenceNameInput"), values)),
              QStringLiteral("shots_a"));

    ui.click(next);
    EXPECT_TRUE(previous->isEnabled());
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(ui.item(QStringLiteral("sequenceBox"))->property("currentIndex").toInt(), 1);
    EXPECT_EQ(ui.textOf(ui.item(QStringLiteral("sequenceNameInput"), values)),
              QStringLiteral("shots_b"));
    EXPECT_EQ(ui.textOf(ui.item(QStringLiteral("sequenceFpsInput"), values)), QStringLiteral("25"));
    // The label counts the 90 frames of the sequence, while the choice to assign images counts the
    // 4 still images in its result. The time is 90 / 25 = 3.6 s, cut to 3.
    EXPECT_EQ(ui.item(QStringLiteral("frameCountLabel"))->property("text").toString(),
              QStringLiteral("Images: 90"));
    EXPECT_EQ(ui.item(QStringLiteral("playbackTimeLabel"))->property("text").toString(),
              QStringLiteral("Sequence playback time: 00:03"));
    EXPECT_TRUE(ui.item(QStringLiteral("createSequenceRadioButton"))->property("checked").toBool());
    EXPECT_EQ(ui.item(QStringLiteral("assignStillImagesRadioButton"))->property("text").toString(),
              QStringLiteral("Assign 4 images to collection slots"));

    ui.type(QStringLiteral("sequenceNameInput"), QStringLiteral("Second"), values);
    ui.type(QStringLiteral("sequenceFpsInput"), QStringLiteral("50"), values);
    // The name and rate are in the model right after typing, with no click on Import in between.
    EXPECT_EQ(dialog.name(1), QStringLiteral("Second"));
    EXPECT_EQ(dialog.fps(1), 50.0);
    // The label follows the new rate at once: 90 frames at 50 fps are 1.8 s, shown as "00:01".
    EXPECT_EQ(ui.item(QStringLiteral("playbackTimeLabel"))->property("text").toString(),
              QStringLiteral("Sequence playback time: 00:01"));
    // Refused or emptied fields leave the sequence as it was.
    ui.type(QStringLiteral("sequenceFpsInput"), QStringLiteral("0"), values);
    ui.type(QStringLiteral("sequenceNameInput"), QString(), values);
    EXPECT_EQ(dialog.fps(1), 50.0);
    EXPECT_EQ(dialog.name(1), QStringLiteral("Second"));

    // The frames as single images, with a duration typed: 0 is refused, 2.5 taken.
    ui.click(QStringLiteral("assignStillImagesRadioButton"));
    // Row 1 is result 2. The lambda reads the model anew on each call and returns a copy, so each
    // check sees the state after the latest input and a loop can run over the returned images.
    const auto secondResult = [&] {
        return dialog.sequences.imageResults().at(2);
    };
    // Choosing the images writes the new type straight away, and the sequence keeps its row and
    // stays shown.
    EXPECT_EQ(secondResult().type, ImageResultType::StillImage);
    ui.type(QStringLiteral("sequenceStillImageDurationInput"), QStringLiteral("0"));
    ui.type(QStringLiteral("sequenceStillImageDurationInput"), QString());
    // After both refused inputs the images keep their 10 s, and the flag stays off: an empty field
    // must not turn into an infinite duration.
    for (const images::StillImage& image : secondResult().stillImages) {
        EXPECT_EQ(image.durationSeconds, 10.0);
        EXPECT_FALSE(image.hasInfiniteDuration);
    }
    ui.type(QStringLiteral("sequenceStillImageDurationInput"), QStringLiteral("2.5"));
    for (const images::StillImage& image : secondResult().stillImages) {
        EXPECT_EQ(image.durationSeconds, 2.5);
        EXPECT_FALSE(image.hasInfiniteDuration);
    }

    ui.click(ui.button(QStringLiteral("Import")));
    const QList<ImagesResult> results = dialog.sequences.imageResults();
    // The first sequence was shown but not edited, so it must equal a freshly built one. This also
    // shows that accepting with individual settings writes no common values over it.
    EXPECT_EQ(results.at(0), twoSequencesAndStills().at(0));
    EXPECT_EQ(results.at(2).imageSequence->name, QStringLiteral("Second"));
    EXPECT_EQ(results.at(2).type, ImageResultType::StillImage);
}

// Cancel and Escape give the models back as the dialog found them, whatever was edited.
TEST(ImportMediaDialog, RejectingLeavesTheCandidatesAsTheyWere) {
    // Both ways out run against the same edits, each with a new dialog, since the first one ends
    // closed.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        ImportDialog dialog(twoSequencesAndStills());
        ASSERT_TRUE(dialog.window);
        ASSERT_TRUE(dialog.driver->show());
        // Taken after the dialog is shown, so the comparison covers what the operator changes and
        // not what opening it might do.
        const QList<ImagesResult> sequencesBefore = dialog.sequences.imageResults();
        const QList<ImagesResult> stillsBefore = dialog.stills.imageResults();
        test::DialogDriver& ui = *dialog.driver;

        ui.type(QStringLiteral("sequenceNameInput"), QStringLiteral("Common"),
                dialog.commonValues());
        ui.click(QStringLiteral("applyIndividuallyRadioButton"));
        // From here on the edits reach the models directly: the name and type of the first
        // sequence, then the duration of the still images. Rejecting has to undo these, while the
        // common name was only held in the dialog.
        ui.type(QStringLiteral("sequenceNameInput"), QStringLiteral("First"), dialog.rowValues());
        ui.click(QStringLiteral("assignStillImagesRadioButton"));
        ui.click(QStringLiteral("stillImagesTab"));
        ui.click(QStringLiteral("infiniteDurationRadioButton"));
        // Makes sure that the edits did change both models. Without this the comparison at the end
        // would also pass if the inputs had no effect.
        ASSERT_NE(dialog.sequences.imageResults(), sequencesBefore);
        ASSERT_TRUE(
            std::isinf(dialog.stills.imageResults().at(1).stillImages.at(0).durationSeconds));

        QSignalSpy rejected(dialog.window.get(), SIGNAL(rejected()));
        if (escape)
            QTest::keyClick(dialog.window.get(), Qt::Key_Escape);
        else
            ui.click(ui.button(QStringLiteral("Cancel")));
        EXPECT_EQ(rejected.count(), 1);
        EXPECT_FALSE(dialog.window->isVisible());
        // Whole lists are compared, so the type and the images are covered as well as the name.
        // The name is read once more through the row, which must show the restored value too.
        EXPECT_EQ(dialog.sequences.imageResults(), sequencesBefore);
        EXPECT_EQ(dialog.stills.imageResults(), stillsBefore);
        EXPECT_EQ(dialog.name(0), QStringLiteral("shots_a"));
    }
}

// Infinite, then the typed duration again; a duration the field refuses is not taken.
TEST(ImportMediaDialog, StillImagePageWritesTheChosenDurationToEveryImage) {
    // The images are in two separate results, so a duration written only to the first result would
    // be noticed. With no sequences, the dialog opens on the still-image page.
    ImportDialog dialog({test::stillResult({QStringLiteral("/media/a.png")}),
                         test::stillResult({QStringLiteral("/media/b.png")})},
                        {QStringLiteral("clip.mov")});
    ASSERT_TRUE(dialog.window);
    ASSERT_TRUE(dialog.driver->show());
    test::DialogDriver& ui = *dialog.driver;
    // Reads the seconds of each row from the model, while the other lambda reads the value the
    // dialog itself reports. The two must agree after each accepted input.
    const auto durations = [&] {
        QList<double> seconds;
        for (int row = 0; row < dialog.stills.rowCount(); ++row)
            seconds << dialog.stills.get(row).value(QStringLiteral("durationSeconds")).toDouble();
        return seconds;
    };
    const auto chosen = [&] {
        return dialog.window->property("stillImageDurationSeconds").toDouble();
    };
    EXPECT_EQ(ui.item(QStringLiteral("importPages"))->property("currentIndex").toInt(), 1);
    // Serves as the place to search for the duration field in the calls below.
    QQuickItem* page = ui.item(QStringLiteral("stillImagesEdit"));

    ui.type(QStringLiteral("stillImageDurationInput"), QStringLiteral("7.5"), page);
    EXPECT_EQ(chosen(), 7.5);
    EXPECT_EQ(durations(), (QList<double>{7.5, 7.5}));

    // The infinity goes into the model as it is, and the field is disabled meanwhile but keeps its
    // text.
    ui.click(QStringLiteral("infiniteDurationRadioButton"));
    EXPECT_TRUE(std::isinf(chosen()));
    EXPECT_TRUE(std::isinf(durations().at(1)));
    EXPECT_FALSE(ui.item(QStringLiteral("stillImageDurationInput"), page)->isEnabled());

    ui.click(QStringLiteral("manualDurationRadioButton"));
    // Going back to the typed choice must also write to the images again, since they hold an
    // infinity by now.
    EXPECT_EQ(chosen(), 7.5);
    EXPECT_EQ(durations(), (QList<double>{7.5, 7.5}));

    // Neither 0 nor an empty field stand for an infinite duration.
    for (const QString& refused : {QStringLiteral("0"), QString(), QStringLiteral("0.2")}) {
        // 0.2 is a positive number and still refused, so the field has a lower limit above it. A
        // refused text leaves both the dialog's value and the images at 7.5.
        ui.type(QStringLiteral("stillImageDurationInput"), refused, page);
        EXPECT_EQ(chosen(), 7.5) << refused.toStdString();
        EXPECT_EQ(durations(), (QList<double>{7.5, 7.5}));
    }
    // Turning back to the typed choice with a refused text keeps the last accepted duration.
    ui.click(QStringLiteral("infiniteDurationRadioButton"));
    // The last text typed was "0.2", so the duration that comes back can't be taken from the field
    // as it stands.
    ui.click(QStringLiteral("manualDurationRadioButton"));
    EXPECT_EQ(chosen(), 7.5);
    ui.click(ui.button(QStringLiteral("Import")));
    // Accepting must not read the refused text once more: the value is the same after the dialog
    // has closed.
    EXPECT_EQ(chosen(), 7.5);
}

} // namespace
} // namespace tessarine
