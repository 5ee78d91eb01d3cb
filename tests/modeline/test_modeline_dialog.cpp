// The modeline dialog on the loopback server's outputs: the mode it starts in, the lists it
// shows, Apply and OK sending the mode, the imported EDID or the reset, imports refused with a
// message, and exports of the EDID shown that import back equal.
#include "modeline_server_fixture.h"

#include "common/commands/setcommand.h"
#include "common/outputs/edidfile.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>

namespace tessarine::test {
namespace {

// Headings carry no id and come out as empty strings, which lets the tests count and find them.
QStringList idsOf(const ZvDropdownMenu* box) {
    QStringList ids;
    for (int i = 0; i < box->count(); ++i)
        ids << box->itemData(i).toString();
    return ids;
}

// An EDID of another display.
const std::string kImported = "Digital_DENON_DON0064_89CF7CB0BEDE.bin";

// SetUp has left the output in its preferred mode without an override, which is the state that
// makes the dialog start automatic.
TEST_F(ModelineServerTest, StartsAutomaticAndListsTheMonitorsModes) {
    const DialogParts parts(dialog);
    // Stops here when a widget was not found, since the checks below dereference the parts.
    ASSERT_TRUE(parts.complete());
    dialog.resetView();
    dialog.show();

    EXPECT_TRUE(dialog.isAuto());
    EXPECT_TRUE(parts.autoPage->isVisible());
    EXPECT_FALSE(parts.manualPage->isVisible());
    const QString preferred = cell(model, kPreferredModelineId).toString();
    EXPECT_EQ(preferred, QStringLiteral("1920x1080p@60"));
    EXPECT_EQ(parts.preferredFormat->text(), QStringLiteral("1920 x 1080p @ 60 Hz"));
    // No file behind the EDID: the monitor's product name.
    EXPECT_EQ(parts.edidFile->text(), cell(model, kProduct).toString());
    EXPECT_FALSE(parts.edidFile->text().isEmpty());

    const QStringList ids = idsOf(parts.formatBox);
    // Row 0 has an empty id, so the search for the first empty id below finds the same row; the
    // second heading stands further down, which makes the count 2.
    EXPECT_EQ(parts.formatBox->itemText(0), QStringLiteral("EDID formats"));
    EXPECT_TRUE(parts.formatBox->itemText(ids.indexOf(QString())) ==
                QStringLiteral("EDID formats"));
    EXPECT_EQ(ids.count(QString()), 2) << "two headings";
    EXPECT_TRUE(ids.contains(QStringLiteral("1280x720p@60")));
    // The letter after the height tells the scan type: 1280x720p@60 is progressive and an
    // interlaced mode would have an i there. No other part of an id contains that letter.
    for (const QString& id : ids)
        EXPECT_FALSE(id.contains(QLatin1Char('i'))) << "interlaced: " << id.toStdString();
    EXPECT_EQ(parts.formatBox->currentData().toString(), cell(model, kModelineId).toString());

    EXPECT_TRUE(parts.displayButton->isEnabled()) << "a display is connected";
    EXPECT_TRUE(parts.exportButton->isEnabled());
    EXPECT_TRUE(parts.applyButton->isEnabled());
    EXPECT_TRUE(parts.acceptButton->isEnabled());
    EXPECT_EQ(parts.linkRateBox->currentText(), QStringLiteral("Automatic"));
}

// Goes from automatic to a chosen mode with Apply, then back with OK, so that both buttons and
// both directions are covered on one output.
TEST_F(ModelineServerTest, ApplySendsTheChosenModeAndOkTheAutomaticOne) {
    const DialogParts parts(dialog);
    dialog.resetView();
    dialog.show();

    parts.choose(QStringLiteral("custom"));
    EXPECT_FALSE(dialog.isAuto());
    EXPECT_TRUE(parts.manualPage->isVisible());
    EXPECT_FALSE(parts.autoPage->isVisible());
    parts.formatBox->setCurrentIndex(parts.rowOf(QStringLiteral("1280x720p@60")));
    QTest::mouseClick(parts.applyButton, Qt::LeftButton);
    // The click only sends the command. The cells checked below are meaningful once the server's
    // new mode has come back.
    ASSERT_TRUE(reaches(model, kModelineId, QStringLiteral("1280x720p@60")));
    // Column 1 reads 1280 for 1280x720p@60, so the output's width has followed the mode and not
    // just its id.
    EXPECT_EQ(cell(model, 1).toInt(), 1280);
    EXPECT_TRUE(dialog.isVisible()) << "Apply leaves the dialog open";
    EXPECT_TRUE(cell(model, kOverrideEdid).toString().isEmpty())
        << "a mode of the monitor's own EDID is no override";

    // Shown again, the dialog starts manual: the output runs a mode it does not prefer.
    dialog.resetView();
    EXPECT_FALSE(dialog.isAuto());
    EXPECT_EQ(parts.formatBox->currentData().toString(), QStringLiteral("1280x720p@60"));

    parts.choose(QStringLiteral("auto"));
    // The spy must exist before the click, because OK finishes the dialog within the click. The
    // first argument of the recorded signal is the result code.
    QSignalSpy finished(&dialog, &QDialog::finished);
    QTest::mouseClick(parts.acceptButton, Qt::LeftButton);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.first().first().toInt(), int(QDialog::Accepted));
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_TRUE(reaches(model, kModelineId, QStringLiteral("1920x1080p@60")));
    // The preferred mode runs again and no override is set, so the reset view goes back to
    // automatic.
    dialog.resetView();
    EXPECT_TRUE(dialog.isAuto());
}

// Needs a dialog and a panel of its own, as those of the fixture are tied to the first output.
TEST_F(ModelineServerTest, MaximumLinkRateReachesTheDisplayPortOutput) {
    ModelineDialog second;
    second.setModel(&secondModel);
    VideoOutputConfiguration secondPanel(2);
    secondPanel.setModel(&secondModel);
    // The same link that SetUp makes for the first output; without it the choice would stay in
    // this dialog and the wait below would time out.
    QObject::connect(&second, &ModelineDialog::applied, &secondPanel,
                     &VideoOutputConfiguration::handleModelineIdChange);
    const DialogParts parts(second);
    second.resetView();
    second.show();
    ASSERT_FALSE(cell(secondModel, kMaxLinkRate).toBool());

    parts.choose(QStringLiteral("custom"));
    const QString mode = cell(secondModel, kModelineId).toString();
    // Rules out both -1, a mode that is not listed, and 0, the heading.
    ASSERT_GE(parts.rowOf(mode), 1);
    // Picks the mode that already runs, so the link rate is the only thing Apply changes.
    parts.formatBox->setCurrentIndex(parts.rowOf(mode));
    // Row 1 is the entry that reads "Maximum speed", as the last check of this test confirms.
    parts.linkRateBox->setCurrentIndex(1);
    QTest::mouseClick(parts.applyButton, Qt::LeftButton);
    ASSERT_TRUE(reaches(secondModel, kMaxLinkRate, true))
        << cell(secondModel, kModelineId).toString().toStdString() << " "
        << cell(secondModel, kMaxLinkRate).toString().toStdString() << " " << mode.toStdString();
    // The refresh that followed shows the server's choice.
    EXPECT_EQ(parts.linkRateBox->currentText(), QStringLiteral("Maximum speed"));
}

// Follows one override through its whole life: import, export of what is shown, OK, reopening, and
// the return to the display's own EDID.
TEST_F(ModelineServerTest, ImportedEdidBecomesTheOverrideUntilTheDisplaysIsReadAgain) {
    const DialogParts parts(dialog);
    dialog.resetView();
    dialog.show();
    // Kept before the import, because the cell will show the imported EDID while the override
    // lasts. Both sides are normalised so that case and blanks do not matter.
    const QString monitorEdid = normalizedEdidHex(cell(model, kEdid).toString());
    const QByteArray importedBytes = testdataEdid(kImported);
    // The loose text form has to come out as the same bytes as the binary file, so this also
    // covers the parsing on the dialog's way in.
    files->importPath = writeTestFile(folder, "denon.txt", looseText(importedBytes));

    parts.choose(QStringLiteral("custom"));
    QTest::mouseClick(parts.importButton, Qt::LeftButton);
    EXPECT_EQ(files->asked, 1);
    EXPECT_EQ(parts.edidFile->text(), QStringLiteral("denon.txt"));
    EXPECT_EQ(dialog.getCurrentEdid(), hexOf(importedBytes));
    // The imported EDID's modes, none dimmed; the running mode kept when the list holds it.
    auto* items = qobject_cast<QStandardItemModel*>(parts.formatBox->model());
    // The role holds the dimmed mark of a row; it must be false for the headings as well as the
    // modes.
    for (int i = 0; i < parts.formatBox->count(); ++i)
        EXPECT_FALSE(items->item(i)->data(Qt::UserRole + 2).toBool());
    const QString running = cell(model, kModelineId).toString();
    // Which branch applies depends on the imported EDID. When the running mode is missing from its
    // list, the choice falls to row 1, the first one below the heading in row 0.
    if (parts.rowOf(running) >= 0)
        EXPECT_EQ(parts.formatBox->currentData().toString(), running);
    else
        EXPECT_EQ(parts.formatBox->currentIndex(), 1);

    // Export writes the EDID shown: the import, not the monitor's.
    files->exportPath = QString::fromStdString(folder.file("shown.bin"));
    // The name ends in .bin, so the file holds raw bytes and can be compared directly with the
    // imported ones.
    QTest::mouseClick(parts.exportButton, Qt::LeftButton);
    EXPECT_EQ(readTestFile(files->exportPath), importedBytes);

    const QString mode = QStringLiteral("1280x720p@60");
    ASSERT_GE(parts.rowOf(mode), 1);
    parts.formatBox->setCurrentIndex(parts.rowOf(mode));
    QTest::mouseClick(parts.acceptButton, Qt::LeftButton);
    // OK sends both the EDID and the mode. Each is waited for by itself, since they are separate
    // cells of the model.
    ASSERT_TRUE(reaches(model, kOverrideEdid, hexOf(importedBytes)))
        << cell(model, kOverrideEdid).toString().left(40).toStdString() << " mode "
        << cell(model, kModelineId).toString().toStdString();
    EXPECT_EQ(cell(model, kFileName).toString(), QStringLiteral("denon.txt"));
    ASSERT_TRUE(reaches(model, kModelineId, mode));
    EXPECT_EQ(normalizedEdidHex(cell(model, kEdid).toString()), hexOf(importedBytes))
        << "the output now reads the imported EDID";

    // Shown again: manual, with the override's file name.
    dialog.resetView();
    // OK has closed the dialog, so it is shown again before its buttons are clicked.
    dialog.show();
    EXPECT_FALSE(dialog.isAuto());
    EXPECT_EQ(parts.edidFile->text(), QStringLiteral("denon.txt"));

    // This button acts on the server at once: the override disappears without Apply or OK.
    QTest::mouseClick(parts.displayButton, Qt::LeftButton);
    ASSERT_TRUE(reaches(model, kOverrideEdid, QString()));
    EXPECT_TRUE(reaches(model, kFileName, QString()));
    EXPECT_EQ(normalizedEdidHex(cell(model, kEdid).toString()), monitorEdid);
    // With the override gone there is no file name to show, and the label falls back to the
    // product name.
    EXPECT_EQ(parts.edidFile->text(), cell(model, kProduct).toString());
}

// An override's mode that the display does not list: once the display's own EDID is read
// again, the server runs a mode the display lists (its preferred one) and the dialog shows it;
// on the way the format box never holds one of its headings as the chosen format.
TEST_F(ModelineServerTest, ReadingTheDisplayAgainLeavesAModeTheDisplayLists) {
    const DialogParts parts(dialog);
    dialog.resetView();
    dialog.show();
    const QString preferred = cell(model, kPreferredModelineId).toString();
    const QString fourK = QStringLiteral("3840x2160p@60");
    // The test depends on a mode that only the imported EDID offers. This check and the row check
    // after the import make sure of both halves.
    ASSERT_FALSE(cell(model, kSupportedModes).toStringList().contains(fourK));
    QStringList headingsChosen;
    // After the dialog's own refresh, which it connected first.
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &dialog, [&] {
        // An index of -1 means nothing is chosen and is allowed on the way. A row of 0 or more
        // with an empty id is a heading, and its text is kept for the failure message.
        if (parts.formatBox->currentIndex() >= 0 &&
            parts.formatBox->currentData().toString().isEmpty())
            headingsChosen << parts.formatBox->currentText();
    });

    files->importPath = writeTestFile(folder, "television.bin", testdataEdid(kDpMonitor));
    parts.choose(QStringLiteral("custom"));
    QTest::mouseClick(parts.importButton, Qt::LeftButton);
    ASSERT_GE(parts.rowOf(fourK), 1);
    parts.formatBox->setCurrentIndex(parts.rowOf(fourK));
    QTest::mouseClick(parts.acceptButton, Qt::LeftButton);
    // The mode must really run before the display is read again, otherwise the server would have
    // nothing to correct.
    ASSERT_TRUE(reaches(model, kModelineId, fourK));

    dialog.resetView();
    dialog.show();
    EXPECT_FALSE(dialog.isAuto());
    EXPECT_EQ(parts.formatBox->currentData().toString(), fourK);
    QTest::mouseClick(parts.displayButton, Qt::LeftButton);
    ASSERT_TRUE(reaches(model, kOverrideEdid, QString()));
    // The mode is waited for separately, as the cleared override does not prove that the mode has
    // changed too.
    EXPECT_TRUE(reaches(model, kModelineId, preferred))
        << cell(model, kModelineId).toString().toStdString();
    EXPECT_TRUE(
        cell(model, kSupportedModes).toStringList().contains(cell(model, kModelineId).toString()));
    EXPECT_EQ(parts.formatBox->currentData().toString(), preferred);
    EXPECT_TRUE(parts.applyButton->isEnabled());
    // Looks back over the changes seen since the connection was made, so a heading chosen only for
    // a moment also fails the test.
    EXPECT_TRUE(headingsChosen.isEmpty()) << headingsChosen.join(", ").toStdString();
}

// An output that runs a mode its list does not hold (as a server may report it): a dialog made
// then chooses no format, rather than one of its headings, and a manual choice must be made
// before Apply or OK.
TEST_F(ModelineServerTest, AModeTheListDoesNotHoldLeavesNoFormatChosen) {
    const QString unlisted = QStringLiteral("3840x2160p@60");
    ASSERT_FALSE(cell(model, kSupportedModes).toStringList().contains(unlisted));
    // Writes the property directly, because the dialog offers only listed modes. The path counts
    // outputs from 0, so outputs/0 is the one behind output1() and model.
    auto* write = new SetCommand();
    write->init(Path("/device/system/gpus/0/outputs/0/properties/modelineId"),
                Variant(unlisted.toStdString()), Variant());
    session()->executeCommand(write);
    ASSERT_TRUE(reaches(model, kModelineId, unlisted));

    // The fixture's dialog has followed the model since SetUp, when a listed mode was running;
    // only a new one meets the unlisted mode at its start.
    ModelineDialog fresh;
    fresh.setModel(&model);
    fresh.resetView();
    fresh.show();
    const DialogParts parts(fresh);
    EXPECT_FALSE(fresh.isAuto());
    // A heading would give an index of 0 or more, so -1 shows that neither a mode nor a heading is
    // chosen.
    EXPECT_EQ(parts.formatBox->currentIndex(), -1) << parts.formatBox->currentText().toStdString();
    EXPECT_FALSE(parts.applyButton->isEnabled());
    EXPECT_FALSE(parts.acceptButton->isEnabled());
    const QString preferred = cell(model, kPreferredModelineId).toString();
    // Choosing a listed mode is enough to enable Apply again; nothing needs to be sent first.
    parts.formatBox->setCurrentIndex(parts.rowOf(preferred));
    EXPECT_TRUE(parts.applyButton->isEnabled());
}

// Here the override is removed by applying automatic mode, not by the button that reads the
// display again.
TEST_F(ModelineServerTest, AutomaticModeDropsAnOverride) {
    const DialogParts parts(dialog);
    dialog.resetView();
    dialog.show();
    files->importPath = writeTestFile(folder, "denon.bin", testdataEdid(kImported));
    parts.choose(QStringLiteral("custom"));
    QTest::mouseClick(parts.importButton, Qt::LeftButton);
    // No format is picked by hand: Apply uses the one that the import left chosen.
    QTest::mouseClick(parts.applyButton, Qt::LeftButton);
    ASSERT_TRUE(reaches(model, kOverrideEdid, hexOf(testdataEdid(kImported))));
    EXPECT_EQ(parts.edidFile->text(), QStringLiteral("denon.bin"));

    parts.choose(QStringLiteral("auto"));
    QTest::mouseClick(parts.applyButton, Qt::LeftButton);
    // Applying automatic mode has to clear the override as well as choose the mode; the mode alone
    // would leave the imported EDID in force.
    ASSERT_TRUE(reaches(model, kOverrideEdid, QString()));
}

TEST_F(ModelineServerTest, BrokenImportsAreRefusedWithAMessage) {
    const DialogParts parts(dialog);
    dialog.resetView();
    dialog.show();
    parts.choose(QStringLiteral("custom"));
    // Taken before the first bad file, so that each case can show that a refused import changes
    // neither the formats nor the label.
    const QStringList before = idsOf(parts.formatBox);
    const QString label = parts.edidFile->text();

    const QByteArray monitor = testdataEdid(kHdmiMonitor);
    QByteArray wrongBlocks = monitor;
    // Byte 20 of block 0 goes up by 1 and byte 148, which is 128 + 20 in block 1, goes down by 1.
    // The sum over the whole file stays the same, so only a check of each block finds the damage.
    wrongBlocks[20] = static_cast<char>(wrongBlocks.at(20) + 1);
    wrongBlocks[148] = static_cast<char>(wrongBlocks.at(148) - 1);
    QByteArray announced = monitor;
    // Announces 3 extension blocks where the 256 bytes hold 1. The checksum is then renewed so
    // that the count remains the only fault.
    announced[126] = 3;
    fixChecksum(announced, 0);
    // The files fail for different reasons, among them no content, a wrong length and a size one
    // byte above the limit, yet the user gets the same message for each.
    const struct {
        std::string name;
        QByteArray content;
    } cases[] = {
        {"empty.txt", QByteArray()},
        {"blank.txt", " \r\n\t\n"},
        {"half.txt", monitor.left(64).toHex()},
        {"wrong-blocks.bin", wrongBlocks},
        {"announced.bin", announced},
        {"cut.bin", testdataEdid("Digital_Samsung_SAM0B63_6BDD5380BC7A.bin")},
        {"large.bin", QByteArray(kMaxEdidFileSize + 1, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        files->importPath = writeTestFile(folder, c.name, c.content);
        QTest::mouseClick(parts.importButton, Qt::LeftButton);
        // The click returns with the error dialog still open, so it can be looked up without
        // waiting.
        ErrorDialog* error = shownErrorDialog();
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->titleLabel()->text(), QStringLiteral("Error importing EDID file"));
        EXPECT_TRUE(showsText(error, QStringLiteral("Cannot interpret file content.")));
        // The old dialog must be gone before the next case, or the lookup could find it again and
        // hide a missing message.
        ASSERT_TRUE(closeErrorDialog(error));
        EXPECT_EQ(idsOf(parts.formatBox), before);
        EXPECT_EQ(parts.edidFile->text(), label);
        EXPECT_FALSE(dialog.isAuto()) << "the mode stays";
    }

    // No file chosen: nothing happens.
    files->importPath.clear();
    QTest::mouseClick(parts.importButton, Qt::LeftButton);
    EXPECT_EQ(parts.edidFile->text(), label);
}

// 64 bytes with the EDID header and a sum of 0 pass the import: the decoder lists no format
// for them, so the format box is empty and a manual choice cannot be applied.
TEST_F(ModelineServerTest, AHalfBlockEdidImportsWithNoFormatToApply) {
    const DialogParts parts(dialog);
    dialog.resetView();
    dialog.show();
    parts.choose(QStringLiteral("custom"));
    // Shows that Apply was available beforehand, so that its being disabled below is the effect of
    // the import.
    ASSERT_TRUE(parts.applyButton->isEnabled());
    QByteArray half = testdataEdid(kHdmiMonitor).left(64);
    // The last byte is cleared before summing and then set to the negated sum. If the other 63
    // bytes sum to 0x5A, it becomes 0xA6 and the total is 0x100, whose low byte is 0.
    half[63] = 0;
    unsigned char sum = 0;
    for (char c : half)
        sum += static_cast<unsigned char>(c);
    half[63] = static_cast<char>(static_cast<unsigned char>(-sum));
    files->importPath = writeTestFile(folder, "half.txt", half.toHex());

    QTest::mouseClick(parts.importButton, Qt::LeftButton);
    // A refusal is recorded without ending the test, and its dialog is closed so that a later
    // lookup cannot find it.
    if (ErrorDialog* refused = shownErrorDialog()) {
        ADD_FAILURE() << "refused";
        closeErrorDialog(refused);
    }
    EXPECT_EQ(parts.edidFile->text(), QStringLiteral("half.txt"));
    EXPECT_EQ(dialog.getCurrentEdid(), hexOf(half));
    // Not even the headings are present, since a filled list would start with one in row 0.
    EXPECT_EQ(parts.formatBox->count(), 0);
    EXPECT_FALSE(parts.applyButton->isEnabled());
    EXPECT_FALSE(parts.acceptButton->isEnabled());
    // Staying manual matters for the two button checks above, because automatic mode would allow
    // Apply without a format.
    EXPECT_FALSE(dialog.isAuto());
}

// The dialog stays in automatic mode here, so exporting does not depend on the manual choice.
TEST_F(ModelineServerTest, ExportsTheEdidShownInTheChosenForm) {
    const DialogParts parts(dialog);
    dialog.resetView();
    dialog.show();
    const QString edid = normalizedEdidHex(cell(model, kEdid).toString());
    ASSERT_FALSE(edid.isEmpty());

    struct Case {
        std::string file;
        QString suffixChosen;
        bool binary;
    };
    // The ending of the name decides first: .bin and .BIN give bytes, while .txt and the
    // mixed-case .Bin give text even with "bin" chosen. Without an ending the chosen suffix
    // decides. In monitor.v2.bin only the last ending counts.
    const Case cases[] = {
        {"monitor.bin", "bin", true},    {"monitor.BIN", "txt", true},
        {"monitor.txt", "bin", false},   {"monitor.Bin", "bin", false},
        {"monitor", "txt", false},       {"monitor", "bin", true},
        {"monitor.v2.bin", "bin", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + c.suffixChosen.toStdString());
        files->exportPath = QString::fromStdString(folder.file(c.file));
        files->suffixChosen = c.suffixChosen;
        QTest::mouseClick(parts.exportButton, Qt::LeftButton);
        // The suggestion is the bare product name without a suffix.
        EXPECT_EQ(files->suggested, cell(model, kProduct).toString());
        // Read from exactly the path that was given, so a name without an ending must be used as
        // it is, with no suffix added.
        const QByteArray written = readTestFile(files->exportPath);
        // The text form is upper-case pairs with one blank between them and nothing after the
        // last, so 00FF is written as "00 FF".
        if (c.binary)
            EXPECT_EQ(hexOf(written), edid);
        else
            EXPECT_EQ(written, QByteArray::fromHex(edid.toLatin1()).toHex(' ').toUpper());
        // What was exported imports back equal.
        EXPECT_EQ(readEdidFile(files->exportPath), edid);
        // Two cases share the name "monitor"; removing the file keeps the second from passing on
        // what the first one wrote.
        QFile::remove(files->exportPath);
    }

    // The folder "missing" does not exist, so opening fails. The .txt ending leads to the message
    // about the text file.
    files->exportPath = QString::fromStdString(folder.file("missing/monitor.txt"));
    QTest::mouseClick(parts.exportButton, Qt::LeftButton);
    ErrorDialog* error = shownErrorDialog();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->titleLabel()->text(), QStringLiteral("Error exporting EDID file"));
    EXPECT_TRUE(showsText(error, QStringLiteral("Could not open text file for writing.")));
    ASSERT_TRUE(closeErrorDialog(error));

    // Cancelled: nothing written, no message.
    files->exportPath.clear();
    QTest::mouseClick(parts.exportButton, Qt::LeftButton);
    EXPECT_EQ(shownErrorDialog(), nullptr);
}

} // namespace

// Without an output behind the model: nothing to export, no display to read, no manual apply.
TEST(ModelineDialogWithoutOutput, RefusesToExportNothing) {
    // No output is ever set on this model, so the test needs neither the server nor the fixture.
    OutputModel model;
    ModelineDialog dialog;
    auto* files = new ScriptedFiles;
    dialog.setFileChooser(std::unique_ptr<EdidFileChooser>(files));
    dialog.setModel(&model);
    dialog.resetView();
    const DialogParts parts(dialog);
    ASSERT_TRUE(parts.complete());
    EXPECT_FALSE(parts.exportButton->isEnabled());
    EXPECT_FALSE(parts.displayButton->isEnabled());
    EXPECT_EQ(parts.formatBox->count(), 0);
    EXPECT_EQ(parts.edidFile->text(), QStringLiteral("--"));
    // Automatic mode may always apply (the server's preferred mode); manual needs a mode.
    EXPECT_TRUE(dialog.isAuto());
    EXPECT_TRUE(parts.applyButton->isEnabled());
    // The switch to manual is what disables Apply: the format box is empty, so there is no mode to
    // send.
    parts.choose(QStringLiteral("custom"));
    EXPECT_FALSE(parts.applyButton->isEnabled());
    EXPECT_FALSE(parts.acceptButton->isEnabled());

    files->exportPath = QStringLiteral("/nonexistent/never.bin");
    // The export button is disabled and would ignore a click, so the handler is called by name.
    // invokeMethod gives false when no such slot or invokable method exists, which the assertion
    // catches.
    ASSERT_TRUE(QMetaObject::invokeMethod(&dialog, "handleExport"));
    // The handler has to notice the missing EDID before it asks for a path, so the scripted path
    // is never used.
    EXPECT_EQ(files->asked, 0) << "no file is asked for when there is nothing to write";
    ErrorDialog* error = shownErrorDialog();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->titleLabel()->text(), QStringLiteral("Error exporting EDID file"));
    EXPECT_TRUE(showsText(error, QStringLiteral("There is no EDID to export.")));
    ASSERT_TRUE(closeErrorDialog(error));
}

} // namespace tessarine::test
