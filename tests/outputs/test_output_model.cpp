// The output model over wrappers of a scene of the test's own: its cells, texts, mapping and
// edit rules, with the model tester watching every change.
#include "local_outputs.h"

#include "common/outputs/outputmodel.h"
#include "framework/qt_message_capture.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

namespace tessarine::test {
namespace {

// Reads OutputModel as a view would, cell by cell, while the tests change the wrappers beneath it.
// SetUp hands the model an output, a player and the two mappings; after that a setter on a wrapper
// has to show in the cells by itself, since no test asks the model to refresh. The members depend
// on their order: the tester is built after the model and destroyed before it, so it already
// watches while SetUp attaches the wrappers. In Fatal mode a broken model contract aborts the run
// instead of failing one check.
class OutputModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        model.setOutput(local.output);
        model.setPlayer(local.player);
        model.setPreviewMapping(local.previewMapping);
        model.setProgramMapping(local.programMapping);
    }
    QVariant cell(int column) const { return model.index(0, column).data(); }

    LocalOutputs local;
    OutputModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(OutputModelTest, FrequenciesFromClockAndTotals) {
    struct Case {
        int clock, hTotal, vTotal;
        const char* field;
        const char* line;
    };
    // Field rate is clock / (hTotal * vTotal) and line rate is clock / hTotal: 148500000 / (2200 *
    // 1125) gives 60 Hz and 148500000 / 2200 gives 67.5 kHz. A zero total blanks just the rates
    // that divide by it, so a missing vTotal still leaves the line rate.
    const Case cases[] = {
        {148500000, 2200, 1125, "60 Hz", "67.5 kHz"},  // 1080p60
        {148351648, 2200, 1125, "59.94 Hz", "67.4 kHz"},
        {297000000, 2200, 1125, "120 Hz", "135 kHz"},
        {0, 2200, 1125, "--", "--"},
        // A clock without totals has no rate: never "inf Hz" or "nan Hz".
        {148500000, 0, 0, "--", "--"},
        {148500000, 2200, 0, "--", "67.5 kHz"},
        {148500000, 0, 1125, "--", "--"},
    };
    for (const Case& c : cases) {
        local.output->setDotClock(c.clock);
        local.output->setHTotal(c.hTotal);
        local.output->setVTotal(c.vTotal);
        EXPECT_EQ(cell(8).toString().toStdString(), c.field) << c.clock << " " << c.hTotal << "x" << c.vTotal;
        EXPECT_EQ(cell(9).toString().toStdString(), c.line) << c.clock << " " << c.hTotal << "x" << c.vTotal;
    }
}

TEST_F(OutputModelTest, EveryChangeOfOutputOrMappingRefreshesTheWholeRow) {
    // The spies start after SetUp, so attaching the wrappers is not counted. Each change below
    // must give one reset and one dataChanged.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    local.output->setWidth(1920);
    local.programMapping->setBackgroundColor(QColor(1, 2, 3));
    local.player->notifyPropertyChanged("name");  // the player is not followed
    EXPECT_EQ(resets.count(), 2);
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.last().at(0).toModelIndex(), model.index(0, 0));
    EXPECT_EQ(changes.last().at(1).toModelIndex(), model.index(0, 33));
    EXPECT_EQ(cell(1).toInt(), 1920);

    // A replaced wrapper is no longer followed.
    auto other = local.bind<GUIOutput>(LocalOutputs::kOutput);
    model.setOutput(other);
    resets.clear();
    // Both wrappers are bound to the same object, so a height set through the old one also reaches
    // the new one. A count of two would mean the model still listened to the old wrapper.
    local.output->setHeight(1080);
    EXPECT_EQ(resets.count(), 1) << "the new wrapper of the same object hears it; the old not";
}

TEST_F(OutputModelTest, TargetAndBackgroundFollowTheMappingThatDrivesTheOutput) {
    // Two different colours, so that column 26 shows which mapping the model read.
    local.previewMapping->setBackgroundColor(QColor(0x12, 0x34, 0x56));
    local.programMapping->setBackgroundColor(QColor(0xAB, 0xCD, 0xEF));
    EXPECT_EQ(cell(16).toString(), "preview");
    EXPECT_EQ(cell(26).value<QColor>(), QColor(0x12, 0x34, 0x56));

    local.previewMapping->setTarget(QStringLiteral("DP-1"));
    local.programMapping->setTarget(QStringLiteral("HDMI-1"));
    EXPECT_EQ(cell(16).toString(), "program_rgb");
    EXPECT_EQ(cell(26).value<QColor>(), QColor(0xAB, 0xCD, 0xEF));

    // Both on this output: the preview mapping wins.
    local.previewMapping->setTarget(QStringLiteral("HDMI-1"));
    EXPECT_EQ(cell(16).toString(), "preview");

    // With neither target equal to the output's name, the target cell is an empty string and the
    // colour is an invalid QColor, not a default one.
    local.previewMapping->setTarget(QStringLiteral("DP-1"));
    local.programMapping->setTarget(QStringLiteral("DP-1"));
    EXPECT_EQ(cell(16).toString(), "");
    EXPECT_FALSE(cell(26).value<QColor>().isValid());

    // An output without a name has no mapping, even one whose target is empty too.
    local.output->setName(QString());
    local.previewMapping->setTarget(QString());
    EXPECT_EQ(cell(16).toString(), "");
    QtMessageCapture log;
    // The edit is accepted although there is no mapping to receive it: true does not mean that a
    // value was sent, and only the log tells.
    EXPECT_TRUE(model.setData(model.index(0, 26), QColor(Qt::red), Qt::EditRole));
    EXPECT_TRUE(log.contains("No mapping for output (preview = , program = DP-1)"));
}

TEST_F(OutputModelTest, ShapeHeadersAndEditRules) {
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.rowCount(model.index(0, 3)), 0) << "a cell has no rows below it";
    EXPECT_EQ(model.columnCount(), 34);
    EXPECT_FALSE(model.index(0, 34).data().isValid());
    EXPECT_FALSE(model.index(0, 1).data(Qt::EditRole).isValid());
    EXPECT_FALSE(model.headerData(3, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.headerData(15, Qt::Horizontal).isValid());
    EXPECT_EQ(model.headerData(16, Qt::Horizontal).toString(), "Target");
    EXPECT_EQ(model.headerData(33, Qt::Horizontal).toString(), "Supported Modes");
    EXPECT_FALSE(model.headerData(16, Qt::Vertical).isValid());
    EXPECT_TRUE(model.flags(model.index(0, 5)) & Qt::ItemIsEditable);

    QtMessageCapture log;
    // Editing needs both the edit role and a column that takes edits: column 16 refuses the
    // display role, and column 21 refuses even the edit role.
    EXPECT_FALSE(model.setData(model.index(0, 16), "program_rgb", Qt::DisplayRole));
    EXPECT_FALSE(model.setData(model.index(0, 21), "1920x1080@60", Qt::EditRole));
    // The output is already on preview, so the edit succeeds without changing a mapping.
    EXPECT_TRUE(model.setData(model.index(0, 16), "preview", Qt::EditRole));
    EXPECT_TRUE(log.contains("Nothing to do in sendTarget"));

    OutputModel empty;
    EXPECT_FALSE(empty.index(0, 0).data().isValid());
    QtMessageCapture emptyLog;
    empty.sendTarget(QStringLiteral("preview"));
    EXPECT_TRUE(emptyLog.contains("Missing player"));
}

} // namespace
} // namespace tessarine::test
