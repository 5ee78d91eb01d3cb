// The import dialog on its own: what each show starts from, which sections the accept button
// needs, the order of the section keys, and what Return and the file chooser do.
#include "file_chooser_answer.h"

#include "common/shell/importshowdialog.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/stringedit.h"
#include "common/widgets/zvcheckbox.h"
#include "common/widgets/zvlabel.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLabel>

namespace tessarine::test {
namespace {

// GoogleTest builds a new fixture for each test, so each one has a dialog of its own, already
// shown, with the path edit and the boxes looked up once. The tests work it by keys and clicks,
// and read the outcome from the accept button's state, the importShow signal and the dialog's
// result.
class ImportShowDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.setObjectNames(QStringLiteral("importShowDialog"));
        dialog.show();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use `edit`
        // and `boxes` without checking them again.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        edit = dialog.findChild<StringEdit*>();
        ASSERT_NE(edit, nullptr);
        // In the order the dialog made them: video, audio, playback, media library, timecode,
        // discovery.
        boxes = dialog.findChildren<ZvCheckBox*>();
        ASSERT_EQ(boxes.size(), 6);
    }
    // The section's box, found by the tool tip that goes with its label.
    ZvCheckBox* box(const char* label) {
        // An unknown label gives an empty tip. The check in the loop keeps that from matching a
        // box that has no tool tip, so a misspelt label ends in null.
        const QString tip = labelsToolTip(label);
        for (ZvCheckBox* candidate : boxes)
            if (!tip.isEmpty() && candidate->toolTip() == tip)
                return candidate;
        return nullptr;
    }
    PushButton* browse() {
        // The two spaces before BROWSE belong to the button's text and have to match.
        for (PushButton* button : dialog.findChildren<PushButton*>())
            if (button->text() == QLatin1String("  BROWSE"))
                return button;
        return nullptr;
    }
    static QString labelsToolTip(const char* label) {
        const QMap<QString, QString> tips{
            {"Audio configuration", "Import audio device configuration."},
            {"Media library", "Import collections, playlists and cues."},
            {"Playback configuration",
             "Import active media or playlist for PGM/PRW, volume controls and PGM autostart."},
            {"Video configuration",
             "Import display settings, including output targets, output modes, used video "
             "formats and background color."},
            {"Timecode configuration", "Import timecode offsets."},
            {"Discovery configuration", "Import network discovery configuration."}};
        return tips.value(QString::fromLatin1(label));
    }
    // Ticks exactly the named sections, by clicks, in the order given.
    void tickOnly(const QStringList& labels) {
        // First every ticked box is cleared, whatever the state before, and then the named ones
        // are clicked. An empty list therefore leaves no section ticked.
        for (ZvCheckBox* candidate : boxes)
            if (candidate->isChecked())
                QTest::mouseClick(candidate, Qt::LeftButton);
        for (const QString& label : labels) {
            ZvCheckBox* target = box(label.toLatin1().constData());
            // This returns only from tickOnly, so a caller that passes labels wraps the call in
            // ASSERT_NO_FATAL_FAILURE to stop as well.
            ASSERT_NE(target, nullptr) << label.toStdString();
            QTest::mouseClick(target, Qt::LeftButton);
        }
    }
    PushButton* accept() { return dialog.acceptButton(); }

    ImportShowDialog dialog;
    // The edit and the boxes are children of the dialog, which owns them; the pointers are good
    // for as long as the dialog member lives.
    StringEdit* edit = nullptr;
    QList<ZvCheckBox*> boxes;
};

TEST_F(ImportShowDialogTest, EachShowStartsEmptyWithEverySectionTicked) {
    EXPECT_EQ(dialog.titleLabel()->text(), "Import show");
    EXPECT_EQ(accept()->text(), "IMPORT");
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(edit->placeholderText(), "Select show file");
    for (const char* label :
         {"Audio configuration", "Media library", "Playback configuration", "Video configuration",
          "Timecode configuration", "Discovery configuration"})
        EXPECT_NE(box(label), nullptr) << label;

    // One typed character is enough, because all sections start ticked: the button needs a path
    // and at least one section.
    QTest::keyClicks(edit, "x");
    EXPECT_TRUE(accept()->isEnabled());
    tickOnly({});
    EXPECT_FALSE(accept()->isEnabled()) << "no section";
    // A single section suffices, with the "x" still in the path.
    QTest::mouseClick(box("Timecode configuration"), Qt::LeftButton);
    EXPECT_TRUE(accept()->isEnabled());
    // The path is emptied by keys, as a user would do it, so that the dialog hears of the edit;
    // setText alone does not update the button.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_FALSE(accept()->isEnabled()) << "no path";

    // Shown again: all of it back.
    dialog.hide();
    // Only the timecode section was ticked when the dialog was hidden, so six ticks afterwards can
    // come only from showing it again.
    dialog.show();
    EXPECT_TRUE(edit->text().isEmpty());
    for (ZvCheckBox* candidate : boxes)
        EXPECT_TRUE(candidate->isChecked());
    EXPECT_FALSE(accept()->isEnabled());
}

TEST_F(ImportShowDialogTest, SectionKeysComeInTheServersOrderWhateverTheTicking) {
    struct Case {
        QStringList ticked;
        QList<QString> keys;
    };
    // The first two cases tick the same sections in opposite orders and expect the same keys. The
    // last ticks all six and so gives the full order: output, audio, playback, medialibrary,
    // timecode, discovery.
    const std::vector<Case> cases = {
        {{"Audio configuration", "Timecode configuration"}, {"audio", "timecode"}},
        {{"Timecode configuration", "Audio configuration"}, {"audio", "timecode"}},
        {{"Discovery configuration", "Media library", "Video configuration",
          "Playback configuration"},
         {"output", "playback", "medialibrary", "discovery"}},
        {{"Discovery configuration", "Timecode configuration", "Media library",
          "Playback configuration", "Audio configuration", "Video configuration"},
         {"output", "audio", "playback", "medialibrary", "timecode", "discovery"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticked.join(", ").toStdString());
        // Accepting hid the dialog in the round before. Showing it again clears the path, without
        // which the typed path would be appended to the old one; in the first round it is visible
        // already and the call changes nothing.
        dialog.show();
        QTest::keyClicks(edit, "/shows/a b.show");
        ASSERT_NO_FATAL_FAILURE(tickOnly(c.ticked));
        // A new spy for each case, so that exactly one signal is expected each time.
        QSignalSpy imported(&dialog, &ImportShowDialog::importShow);
        QTest::mouseClick(accept(), Qt::LeftButton);
        // Fatal, because the lines below read the first signal's arguments.
        ASSERT_EQ(imported.size(), 1);
        EXPECT_EQ(imported.at(0).at(0).toString(), "/shows/a b.show");
        EXPECT_EQ(imported.at(0).at(1).value<QList<QString>>(), c.keys);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
}

TEST_F(ImportShowDialogTest, ReturnInThePathOnlySettlesTheButton) {
    QSignalSpy imported(&dialog, &ImportShowDialog::importShow);
    // Watched beside importShow, since a dialog can be accepted by Return through its default
    // button without the import signal telling of it.
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    // Set, not typed: the button does not know yet.
    edit->setText(QStringLiteral("/shows/set.show"));
    EXPECT_FALSE(accept()->isEnabled());
    edit->setFocus();
    // Return makes the dialog take notice of the path that was set: the button becomes enabled and
    // the edit gives up the focus, but the dialog stays open.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(accept()->isEnabled());
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(imported.size(), 0);
    EXPECT_EQ(accepted.size(), 0);

    // The first Return took the focus away, so it is given back. The accept button is enabled by
    // now, which makes this the harder case: the keypad's Enter, a key of its own in Qt, could
    // really accept the dialog.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(accepted.size(), 0);
}

TEST_F(ImportShowDialogTest, CancelEndsWithoutImporting) {
    QSignalSpy imported(&dialog, &ImportShowDialog::importShow);
    QTest::keyClicks(edit, "/shows/a.show");
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // 0 is QDialog::Rejected. The path and all sections were in place, so only the choice of
    // Cancel kept the import from being asked for.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(imported.size(), 0);
}

TEST_F(ImportShowDialogTest, BrowsingFillsThePathWithTheCursorAtItsEnd) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("evening.show"));
    QFile file(path);
    // Creates an empty file, so that the path given to the chooser exists; the temporary folder
    // removes it at the end of the test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    ASSERT_NE(browse(), nullptr);
    EXPECT_EQ(browse()->toolTip(), "Browse Show files");
    // A cancelled chooser changes nothing.
    FileChooserAnswer cancel{QString()};
    QTest::mouseClick(browse(), Qt::LeftButton);
    EXPECT_EQ(cancel.caption, "Import Show file");
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_FALSE(accept()->isEnabled());

    // The answer has to be in place before the click that opens the chooser.
    FileChooserAnswer choose(path);
    QTest::mouseClick(browse(), Qt::LeftButton);
    // Without a chooser having been seen, the checks of the path below would have no meaning.
    ASSERT_TRUE(choose.seen);
    EXPECT_EQ(edit->text(), path);
    // The cursor belongs after the last character, so it equals the length of the path.
    EXPECT_EQ(edit->cursorPosition(), path.size());
    EXPECT_TRUE(accept()->isEnabled());

    // With no section ticked, a chosen file does not enable it.
    ASSERT_NO_FATAL_FAILURE(tickOnly({}));
    FileChooserAnswer again(path);
    QTest::mouseClick(browse(), Qt::LeftButton);
    // The path chosen again replaces the one already there; had it been appended, the text would
    // hold it twice.
    EXPECT_EQ(edit->text(), path);
    EXPECT_FALSE(accept()->isEnabled());
}

} // namespace
} // namespace tessarine::test
