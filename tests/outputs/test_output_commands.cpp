// The output model and the video output panel against the loopback server: each command is
// checked by what it did to the server's scene, and the panel shows the server's output as it
// comes back.
#include "output_modes.h"
#include "outputs_fixture.h"

#include "common/outputs/modelinedialog.h"
#include "common/outputs/outputmodel.h"
#include "common/outputs/videooutputconfiguration.h"
#include "common/widgets/confirmationdialog.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/switchselect.h"
#include "common/widgets/zvlabel.h"
#include "framework/qt_message_capture.h"
#include "support/patience.h"

#include <QtCore/QFile>
#include <QtTest/QAbstractItemModelTester>

namespace tessarine::test {
namespace {

// The test data's EDID of another display, as the hexadecimal text the server keeps.
QString otherEdidHex() {
    QFile file(QStringLiteral(GLIM_TESTDATA_DIR "/edid/Digital_Dell_DEL4026_27B1F63CA96A.bin"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().toHex().toUpper();
}

bool hasLabel(const QWidget& widget, const QString& text) {
    for (const ZvLabel* label : widget.findChildren<ZvLabel*>())
        if (label->text() == text)
            return true;
    return false;
}

class OutputCommandsTest : public OutputsServerTest {
protected:
    void SetUp() override {
        OutputsServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        model = std::make_unique<OutputModel>();
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        model->setOutput(objects()->output1());
        model->setPlayer(objects()->player());
        model->setPreviewMapping(objects()->previewMapping());
        model->setProgramMapping(objects()->programMapping());
        outputPath = pathOf(*objects()->output1());
        ASSERT_FALSE(outputPath.empty());
    }
    void TearDown() override {
        tester.reset();
        model.reset();
        OutputsServerTest::TearDown();
    }
    QVariant cell(int column) const { return model->index(0, column).data(); }
    // The 720p60 mode (74.25 MHz, 1650 by 750) on the first output: not the display's
    // preferred 1080p60, which runs from the start.
    QString mode720p60() const {
        return modeKey(cell(23).toString(), cell(33).toStringList(), 1280, 720, 1650, 750,
                       74250000);
    }

    std::unique_ptr<OutputModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::string outputPath;
};

TEST_F(OutputCommandsTest, SelectedModeReachesTheServerAndThePanelShowsIt) {
    VideoOutputConfiguration panel(1);
    panel.setModel(model.get());
    const QString mode = mode720p60();
    ASSERT_FALSE(mode.isEmpty()) << "the display's EDID lists no 720p60 at 74.25 MHz";
    ASSERT_NE(cell(21).toString(), mode) << "the mode must change";

    model->sendModelineId(mode, true);
    ASSERT_TRUE(serverReaches(outputPath, "modelineId", mode.toStdString()));
    EXPECT_TRUE(serverValue(outputPath, "maxLinkRate").asBool());
    ASSERT_TRUE(QTest::qWaitFor([&] { return cell(21).toString() == mode; },
                                tessarine::testing::patienceMs(10000)));
    EXPECT_EQ(cell(8).toString(), "60 Hz");
    EXPECT_EQ(cell(9).toString(), "45 kHz");
    EXPECT_TRUE(hasLabel(panel, "60 Hz"));
    EXPECT_TRUE(hasLabel(panel, "45 kHz"));
    EXPECT_TRUE(hasLabel(panel, "1280 x 720"));
    EXPECT_TRUE(hasLabel(panel, "1650 x 750"));
    // The loopback server's displays are HDMI sinks: no DisplayPort link to show.
    ASSERT_EQ(cell(12).toInt(), 0);
    EXPECT_TRUE(hasLabel(panel, "--"));
    EXPECT_TRUE(hasLabel(panel, cell(20).toString())) << "the display's product name";

    // The edit button opens the output's modeline dialog.
    panel.editButton()->click();
    ASSERT_NE(panel.modelineDialog(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.modelineDialog()->isVisible(); },
                                tessarine::testing::patienceMs(5000)));
    panel.modelineDialog()->reject();
}

// The edit dialog is made when first opened, so it must show the output as the server has it
// then: a mode chosen away from the display's preferred one while no dialog existed opens on
// the manual page with that mode; the dialog follows later changes while open, and what it
// applies reaches the server.
TEST_F(OutputCommandsTest, TheEditDialogFirstOpenedShowsTheOutputAsItIsThenAndAppliesToIt) {
    VideoOutputConfiguration panel(1);
    panel.setModel(model.get());
    const QString mode = mode720p60();
    const QString preferred = cell(22).toString();
    ASSERT_FALSE(mode.isEmpty()) << "the display's EDID lists no 720p60 at 74.25 MHz";
    ASSERT_NE(mode, preferred);
    model->sendModelineId(mode, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cell(21).toString() == mode; },
                                tessarine::testing::patienceMs(10000)));

    panel.editButton()->click();
    ModelineDialog* dialog = panel.modelineDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return dialog->isVisible(); }, tessarine::testing::patienceMs(5000)));
    EXPECT_FALSE(dialog->isAuto());
    EXPECT_EQ(dialog->getCurrentModelineId(), mode);
    EXPECT_EQ(dialog->getPreferredModelineId(), preferred);
    EXPECT_EQ(dialog->getCurrentEdid(), cell(23).toString());

    // Applied from the dialog: the preferred mode again at the server, and the open dialog
    // shows it.
    Q_EMIT dialog->applied(false, QString(), QString(), preferred, false);
    ASSERT_TRUE(serverReaches(outputPath, "modelineId", preferred.toStdString()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return cell(21).toString() == preferred; },
                                tessarine::testing::patienceMs(10000)));
    dialog->reject();
    panel.editButton()->click();
    EXPECT_EQ(panel.modelineDialog(), dialog) << "made once";
    EXPECT_TRUE(dialog->isAuto());
    EXPECT_EQ(dialog->getCurrentModelineId(), preferred);
    dialog->reject();
}

TEST_F(OutputCommandsTest, EdidOverrideIsSetAndResetOnTheServer) {
    const QString edid = otherEdidHex();
    const QString mode = cell(22).toString();
    model->sendEdidOverride(QStringLiteral("dell.bin"), edid, QString(), false);
    ASSERT_TRUE(serverReaches(outputPath, "edidOverride", edid.toStdString()));
    EXPECT_EQ(serverValue(outputPath, "edidOverrideFilename").asString(), "dell.bin");
    ASSERT_TRUE(QTest::qWaitFor([&] { return cell(24).toString() == edid; },
                                tessarine::testing::patienceMs(10000)));
    EXPECT_EQ(cell(25).toString(), "dell.bin");

    model->resetEdid();
    ASSERT_TRUE(serverReaches(outputPath, "edidOverride", ""));
    EXPECT_TRUE(QTest::qWaitFor([&] { return cell(24).toString().isEmpty(); },
                                tessarine::testing::patienceMs(10000)));
}

TEST_F(OutputCommandsTest, BackgroundColourGoesToTheOutputsMappingInLowerCase) {
    const std::string mapping = pathOf(*objects()->programMapping());
    ASSERT_EQ(cell(16).toString(), "program_rgb") << "the device's first output shows program";
    // Read before the edit: the server may have taken it by the time a later read came.
    const std::string before = serverValue(mapping, "backgroundColor").asString();
    const std::string previewBefore =
        serverValue(pathOf(*objects()->previewMapping()), "backgroundColor").asString();
    EXPECT_TRUE(model->setData(model->index(0, 26), QColor(0xAB, 0xCD, 0xEF), Qt::EditRole));
    ASSERT_TRUE(serverReaches(mapping, "backgroundColor",
                              [&](const Variant& v) { return v.asString() != before; }));
    // The server's colour as the session's replica mirrors it.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return cell(26).value<QColor>() == QColor(0xAB, 0xCD, 0xEF); },
                        tessarine::testing::patienceMs(10000)));
    EXPECT_EQ(serverValue(pathOf(*objects()->previewMapping()), "backgroundColor").asString(),
              previewBefore);
}

TEST_F(OutputCommandsTest, TargetSwapExchangesTheMappingsTargetsAndColours) {
    const std::string preview = pathOf(*objects()->previewMapping());
    const std::string program = pathOf(*objects()->programMapping());
    // The first output shows the program as the server comes.
    const QString first = objects()->output1()->name();
    const QString second = objects()->previewMapping()->target();
    ASSERT_EQ(objects()->programMapping()->target(), first);
    model->sendBackgroundColor(QColor(0x10, 0x20, 0x30));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return cell(26).value<QColor>() == QColor(0x10, 0x20, 0x30); },
                        tessarine::testing::patienceMs(10000)));

    QtMessageCapture log;
    EXPECT_TRUE(model->setData(model->index(0, 16), "program_rgb", Qt::EditRole));
    EXPECT_TRUE(log.contains("Nothing to do in sendTarget"));

    EXPECT_TRUE(model->setData(model->index(0, 16), "preview", Qt::EditRole));
    ASSERT_TRUE(serverReaches(preview, "target", first.toStdString()));
    EXPECT_EQ(serverValue(program, "target").asString(), second.toStdString());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return objects()->previewMapping()->backgroundColor() == QColor(0x10, 0x20, 0x30); },
        tessarine::testing::patienceMs(10000)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cell(16).toString() == "preview"; },
                                tessarine::testing::patienceMs(10000)));
    EXPECT_EQ(cell(26).value<QColor>(), QColor(0x10, 0x20, 0x30)) << "the colour moved along";
}

TEST_F(OutputCommandsTest, TargetChangeAsksFirstAndARejectionSendsNothing) {
    VideoOutputConfiguration panel(1);
    panel.setModel(model.get());
    const std::string program = pathOf(*objects()->programMapping());
    const QString first = objects()->output1()->name();
    // The first output shows the program as the server comes.
    ASSERT_EQ(panel.targetSwitch()->value().toString(), "program_rgb");
    PushButton* previewButton = panel.targetSwitch()->buttons().at(0);

    panel.show();
    previewButton->click();
    ConfirmationDialog* dialog = panel.confirmationDialog();
    ASSERT_NE(dialog, nullptr) << panel.targetSwitch()->value().toString().toStdString() << " "
                               << panel.targetSwitch()->isEnabled() << " "
                               << previewButton->isEnabled();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return dialog->isVisible(); }, tessarine::testing::patienceMs(5000)));
    dialog->reject();
    EXPECT_EQ(panel.targetSwitch()->value().toString(), "program_rgb") << "back on its item";
    EXPECT_EQ(serverValue(program, "target").asString(), first.toStdString());

    previewButton->click();
    EXPECT_EQ(panel.confirmationDialog(), dialog) << "the dialog is reused";
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return dialog->isVisible(); }, tessarine::testing::patienceMs(5000)));
    dialog->handleConfirm();
    ASSERT_TRUE(serverReaches(
        program, "target", [&](const Variant& v) { return v.asString() != first.toStdString(); }));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return panel.targetSwitch()->value().toString() == "preview"; },
                        tessarine::testing::patienceMs(10000)));
}

TEST_F(OutputCommandsTest, ModeChosenByHandFromTheMonitorsEdidInstallsNoOverride) {
    VideoOutputConfiguration panel(1);
    panel.setModel(model.get());
    const QString mode = mode720p60();
    ASSERT_FALSE(mode.isEmpty());
    ASSERT_NE(cell(21).toString(), mode) << "the mode must change";
    const QString monitor = cell(23).toString();
    ASSERT_FALSE(monitor.isEmpty());

    // Manual mode, nothing imported: the dialog hands over the EDID it shows, the monitor's.
    panel.handleModelineIdChange(false, QString(), monitor, mode, false);
    ASSERT_TRUE(serverReaches(outputPath, "modelineId", mode.toStdString()));
    EXPECT_EQ(serverValue(outputPath, "edidOverride").asString(), "");
    EXPECT_EQ(serverValue(outputPath, "edidOverrideFilename").asString(), "");

    // An imported EDID becomes the override, with its mode, in one call.
    const QString imported = otherEdidHex();
    panel.handleModelineIdChange(false, QStringLiteral("dell.bin"), imported, QString(), false);
    ASSERT_TRUE(serverReaches(outputPath, "edidOverride", imported.toStdString()));
    EXPECT_EQ(serverValue(outputPath, "edidOverrideFilename").asString(), "dell.bin");
    ASSERT_TRUE(QTest::qWaitFor([&] { return cell(24).toString() == imported; },
                                tessarine::testing::patienceMs(10000)));

    // Automatic while an override is in force: only the reset.
    panel.handleModelineIdChange(true, QString(), imported, mode, true);
    ASSERT_TRUE(serverReaches(outputPath, "edidOverride", ""));
    EXPECT_FALSE(serverValue(outputPath, "maxLinkRate").asBool());
}

} // namespace
} // namespace tessarine::test
