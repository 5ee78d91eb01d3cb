// The cue group and cue models over the session's mirror of the loopback server's cue groups,
// each under QAbstractItemModelTester: rows follow the server, the start-order proxy sorts set
// times first, then by time, then by number, edits are sent as whole-group changes, the folded
// state is never sent, and an edit that cannot reach the server is taken back.
#include "timecode_panel_fixture.h"

#include "common/timecode/sortabletimecodecuemodel.h"
#include "common/timecode/timecodecuegroupmanager.h"
#include "common/timecode/timecodecuegroupmodel.h"
#include "common/timecode/timecodecuemodel.h"

#include <QtTest/QAbstractItemModelTester>

namespace tessarine::test {
namespace {

const QByteArray kGroups = R"({
    "1": {"name": "Show", "active": true, "cues": {
        "1": {"label": "Unset"},
        "2": {"label": "Five", "timecode": 5.0},
        "3": {"label": "Ten", "timecode": 10.0},
        "4": {"label": "Also unset"}}},
    "4": {"name": "Other", "active": false, "cues": {"1": {"label": "X", "timecode": 1.0}}}})";

class CueModelsTest : public TimecodePanelTest {
protected:
    void SetUp() override {
        TimecodePanelTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(startCueGroups(kGroups, {1, 4}));
        manager = std::make_unique<TimecodeCueGroupManager>();
        groups = std::make_unique<TimecodeCueGroupModel>(manager.get());
        sorted = std::make_unique<SortableTimecodeCueModel>();
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            groups.get(), QAbstractItemModelTester::FailureReportingMode::Fatal));
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            sorted.get(), QAbstractItemModelTester::FailureReportingMode::Fatal));
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            sorted->cueModel(), QAbstractItemModelTester::FailureReportingMode::Fatal));
        sorted->setManager(manager.get());
        sorted->setCueGroupIndex(1);
    }
    void TearDown() override {
        testers.clear();
        sorted.reset();
        groups.reset();
        manager.reset();
        TimecodePanelTest::TearDown();
    }
    // The cue numbers in the proxy's order.
    QList<qsizetype> sortedCues() const {
        QList<qsizetype> numbers;
        for (int row = 0; row < sorted->rowCount(); ++row)
            numbers << sorted->data(sorted->index(row, 0), TimecodeCueModel::IndexRole)
                           .value<qsizetype>();
        return numbers;
    }
    QList<qsizetype> groupRows() const {
        QList<qsizetype> numbers;
        for (int row = 0; row < groups->rowCount(); ++row)
            numbers << groups->data(groups->index(row, 0), Qt::DisplayRole).value<qsizetype>();
        return numbers;
    }
    bool setCue(qsizetype cue, int role, const QVariant& value) {
        TimecodeCueModel* cues = sorted->cueModel();
        for (int row = 0; row < cues->rowCount(); ++row)
            if (cues->getItemAtRow(row)->index() == cue)
                return cues->setData(cues->index(row, 0), value, role);
        return false;
    }

    std::unique_ptr<TimecodeCueGroupManager> manager;
    std::unique_ptr<TimecodeCueGroupModel> groups;
    std::unique_ptr<SortableTimecodeCueModel> sorted;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

TEST_F(CueModelsTest, RowsAndRoleNamesFollowTheMirror) {
    EXPECT_EQ(groupRows(), QList<qsizetype>({1, 4}));
    EXPECT_EQ(groups->data(groups->index(1, 0), TimecodeCueGroupModel::NameRole).toString(),
              QStringLiteral("Other"));
    EXPECT_FALSE(groups->data(groups->index(1, 0), TimecodeCueGroupModel::IsActiveRole).toBool());
    EXPECT_EQ(groups->roleNames().value(TimecodeCueGroupModel::IsCollapsedRole), "isCollapsed");
    EXPECT_EQ(sorted->roleNames().value(TimecodeCueModel::TimecodeStringRole), "timecodeString");
    EXPECT_EQ(sorted->cueCount(), 4);
    const QModelIndex first = sorted->index(0, 0);
    EXPECT_EQ(sorted->data(first, TimecodeCueModel::LabelRole).toString(), QStringLiteral("Five"));
    EXPECT_EQ(sorted->data(first, TimecodeCueModel::GroupRole).value<GuiTimecodeCueGroup*>(),
              manager->findCueGroup(1));

    // The server adds a group and a cue to each group, and removes one: the rows follow,
    // a new row at the end of the source and in its start place in the proxy.
    QSignalSpy counted(sorted.get(), &SortableTimecodeCueModel::cueCountChanged);
    ASSERT_TRUE(succeeded(libraryRequest("PATCH", R"([
        {"op": "add", "path": "/cuegroups/2", "value": {"name": "New", "active": true, "cues": {}}},
        {"op": "add", "path": "/cuegroups/1/cues/7", "value": {"label": "Seven", "timecode": 7.0}},
        {"op": "add", "path": "/cuegroups/4/cues/2", "value": {"label": "Y", "timecode": 0.5}},
        {"op": "remove", "path": "/cuegroups/1/cues/4"}])")
                              .first));
    ASSERT_TRUE(waitFor([&] {
        return sortedCues() == QList<qsizetype>({2, 7, 3, 1});
    })) << sortedCues().size();
    EXPECT_EQ(groupRows(), QList<qsizetype>({1, 4, 2}));
    EXPECT_FALSE(counted.isEmpty());
    EXPECT_EQ(sorted->cueModel()->getItemAtRow(3)->index(), 7);

    // The whole library read again rebuilds every model.
    ASSERT_NO_FATAL_FAILURE(startCueGroups(R"({"3": {"name": "Only", "active": true,
        "cues": {"1": {"label": "Alone"}}}})",
                                           {3}));
    EXPECT_EQ(groupRows(), QList<qsizetype>({3}));
    EXPECT_EQ(sorted->rowCount(), 0);
    sorted->setCueGroupIndex(3);
    EXPECT_EQ(sortedCues(), QList<qsizetype>({1}));
}

TEST_F(CueModelsTest, StartOrderIsSetTimesFirstThenTimeThenNumber) {
    EXPECT_EQ(sortedCues(), QList<qsizetype>({2, 3, 1, 4}));
    // A typed start time moves its row; an equal time falls back to the cue numbers.
    ASSERT_TRUE(setCue(4, TimecodeCueModel::TimecodeStringRole, QStringLiteral("00:00:05:00")));
    EXPECT_EQ(sortedCues(), QList<qsizetype>({2, 4, 3, 1}));
    ASSERT_TRUE(waitFor([&] {
        const GuiTimecodeCue* cue = provider()->findCue(1, 4);
        return cue && cue->isTimecodeSet() &&
               serverCueGroups().find("4=Also unset") != std::string::npos;
    }));
    // A time that the server reports changed re-sorts as well.
    ASSERT_TRUE(succeeded(
        libraryRequest(
            "PATCH",
            R"([{"op": "replace", "path": "/cuegroups/1/cues/2/timecode", "value": 20.0}])")
            .first));
    ASSERT_TRUE(waitFor([&] { return sortedCues() == QList<qsizetype>({4, 3, 2, 1}); }));
}

TEST_F(CueModelsTest, EditsAreSentAsGroupChangesAndNoOpsAreRefused) {
    WarningLines warnings;
    const size_t before = libraryPatches().size();
    // The current label again changes nothing: refused, logged, not sent.
    EXPECT_FALSE(setCue(3, TimecodeCueModel::LabelRole, QStringLiteral("Ten")));
    EXPECT_TRUE(warnings.contains(QStringLiteral("Unable to write data")));
    // Read-only roles are refused too.
    EXPECT_FALSE(setCue(3, TimecodeCueModel::StatusRole, 0));
    EXPECT_FALSE(setCue(3, TimecodeCueModel::IndexRole, 9));

    const struct {
        const char* name;
        int role;
        QVariant value;
        const char* serverText;
    } edits[] = {
        {"label", TimecodeCueModel::LabelRole, QStringLiteral("Tenth"), R"("label":"Tenth")"},
        {"switch", TimecodeCueModel::IsActiveRole, !provider()->findCue(1, 3)->isActive(), nullptr},
        {"action from QML, a number", TimecodeCueModel::ActionRole, 2, R"("action":"stop")"},
        {"media", TimecodeCueModel::MediaUrlRole, QUrl(QStringLiteral("core://playlists/1")),
         R"("mediaUrl":"core://playlists/1")"},
        {"transition", TimecodeCueModel::TransitionTypeRole,
         QVariant::fromValue(GuiTimecodeCue::DirectCut), R"("transitionType":"directCut")"},
    };
    size_t sent = before;
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.name);
        ASSERT_TRUE(setCue(3, edit.role, edit.value));
        ++sent;
        ASSERT_TRUE(waitFor([&] { return libraryPatches().size() == sent; }));
        if (!edit.serverText)
            continue;
        ASSERT_TRUE(waitFor([&] {
            const auto [status, body] = libraryRequest("GET");
            return body.toStdString().find(edit.serverText) != std::string::npos;
        }));
    }
    EXPECT_TRUE(waitFor([&] { return libraryPatches().size() == before + std::size(edits); }))
        << libraryPatches().size() - before;
    // Writing the same media URL again is no change.
    EXPECT_FALSE(
        setCue(3, TimecodeCueModel::MediaUrlRole, QUrl(QStringLiteral("core://playlists/1"))));

    // A group's name and switch are sent the same way.
    ASSERT_TRUE(groups->setData(groups->index(0, 0), QStringLiteral("Late show"),
                                TimecodeCueGroupModel::NameRole));
    EXPECT_EQ(awaitServerCueGroups(
                  "1:Late show:on[1=Unset 2=Five 3=Tenth 4=Also unset] 4:Other:off[1=X]"),
              "1:Late show:on[1=Unset 2=Five 3=Tenth 4=Also unset] 4:Other:off[1=X]");
}

TEST_F(CueModelsTest, FoldingAGroupChangesTheRowAndSendsNothing) {
    QSignalSpy changed(groups.get(), &QAbstractItemModel::dataChanged);
    const int stepsBefore = session()->getQUndoStack()->count();
    const size_t patchesBefore = libraryPatches().size();
    ASSERT_TRUE(groups->setData(groups->index(1, 0), true, TimecodeCueGroupModel::IsCollapsedRole));
    EXPECT_TRUE(manager->findCueGroup(4)->isCollapsed());
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().at(2).value<QList<int>>(),
              QList<int>({TimecodeCueGroupModel::IsCollapsedRole}));
    EXPECT_EQ(session()->configuration()->value(COLLAPSED_CUE_GROUPS).value<QList<int>>(),
              QList<int>({4}));
    EXPECT_EQ(session()->getQUndoStack()->count(), stepsBefore);
    // A later edit that is sent shows that the folding did not merely arrive late.
    ASSERT_TRUE(groups->setData(groups->index(1, 0), true, TimecodeCueGroupModel::IsActiveRole));
    ASSERT_TRUE(waitFor([&] { return serverCueGroups().find("4:Other:on") != std::string::npos; }));
    EXPECT_EQ(libraryPatches().size(), patchesBefore + 1);
}

TEST_F(CueModelsTest, EditsTheServerRefusesAreTakenBack) {
    // The server lost cue 4/1, and the program has not heard of it yet: an edit of its label
    // is refused, and the edit of group 1 queued behind it is dropped unsent. Both groups show
    // the server's state again.
    ASSERT_TRUE(
        succeeded(blockingLibraryPatch(R"([{"op": "remove", "path": "/cuegroups/4/cues/1"}])")));
    sorted->setCueGroupIndex(4);
    GuiTimecodeCue* x = manager->findCue(4, 1);
    ASSERT_TRUE(x);
    ASSERT_TRUE(sorted->cueModel()->setData(sorted->cueModel()->index(0, 0), QStringLiteral("Z"),
                                            TimecodeCueModel::LabelRole));
    EXPECT_EQ(x->label(), QStringLiteral("Z"));
    GuiTimecodeCueGroup* show = manager->findCueGroup(1);
    ASSERT_TRUE(groups->setData(groups->index(0, 0), QStringLiteral("Late"),
                                TimecodeCueGroupModel::NameRole));
    EXPECT_EQ(show->name(), QStringLiteral("Late"));
    const auto groupOneName = [&] {
        GuiTimecodeCueGroup* one = manager->findCueGroup(1);
        return one ? one->name() : QStringLiteral("none");
    };
    ASSERT_TRUE(waitFor([&] { return groupOneName() == QStringLiteral("Show"); }))
        << groupOneName().toStdString();
    ASSERT_TRUE(waitFor([&] { return !manager->findCue(4, 1); }));
    EXPECT_EQ(groups->data(groups->index(0, 0), TimecodeCueGroupModel::NameRole).toString(),
              QStringLiteral("Show"));
    EXPECT_EQ(serverCueGroups(), "1:Show:on[1=Unset 2=Five 3=Ten 4=Also unset] 4:Other:off[]");
}

TEST_F(CueModelsTest, EdgeCasesOfBindingAndReading) {
    TimecodeCueModel bare;
    QAbstractItemModelTester tester(&bare, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(bare.rowCount(), 0);
    EXPECT_FALSE(bare.setData(bare.index(0, 0), QStringLiteral("x"), TimecodeCueModel::LabelRole));
    QSignalSpy resets(&bare, &QAbstractItemModel::modelReset);
    bare.setManager(manager.get());
    bare.setManager(manager.get());
    EXPECT_EQ(resets.size(), 1);
    {
        WarningLines warnings;
        bare.setCueGroupIndex(9);
        EXPECT_EQ(bare.rowCount(), 0);
        EXPECT_TRUE(warnings.contains(QStringLiteral("Unable to find cue group")));
    }
    bare.setCueGroupIndex(4);
    ASSERT_EQ(bare.rowCount(), 1);
    EXPECT_EQ(bare.data(bare.index(0, 0), Qt::DisplayRole).value<qsizetype>(), 1);
    {
        WarningLines warnings;
        EXPECT_FALSE(bare.data(bare.index(0, 0), Qt::ToolTipRole).isValid());
        EXPECT_TRUE(warnings.contains(QStringLiteral("Unable to handle role")));
    }
    // A second manager over the same provider leaves one row per cue, and a cue added to
    // another group does not reach this model.
    TimecodeCueGroupManager second;
    bare.setManager(&second);
    EXPECT_EQ(bare.rowCount(), 1);
    ASSERT_TRUE(succeeded(
        libraryRequest(
            "PATCH",
            R"([{"op": "add", "path": "/cuegroups/1/cues/9", "value": {"label": "Nine"}}])")
            .first));
    ASSERT_TRUE(waitFor([&] { return provider()->findCue(1, 9); }));
    EXPECT_EQ(bare.rowCount(), 1);
    // A manager that goes leaves the model empty.
    bare.setManager(nullptr);
    EXPECT_EQ(bare.rowCount(), 0);
}

} // namespace
} // namespace tessarine::test
