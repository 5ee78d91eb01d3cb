// The start-order proxy of a timecode cue group of 500 cues while start times change (50 cues
// retimed each round, as typed edits and server updates do), beside a QSortFilterProxyModel
// with dynamic sorting over a QStandardItemModel that holds the same rows with one numeric sort
// key, given the same changes. The server's 60 Hz timecode stream is not part of this program.
#include "common/media/abstractcuegroupprovider.h"
#include "common/media/guitimecodecue.h"
#include "common/media/guitimecodecuegroup.h"
#include "common/timecode/sortabletimecodecuemodel.h"
#include "common/timecode/timecodecuegroupmanager.h"

#include <benchmark/benchmark.h>

#include <QtCore/QLoggingCategory>
#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QGuiApplication>
#include <QtGui/QStandardItemModel>

#include <memory>

namespace tessarine {
namespace {

constexpr int kCues = 500;
constexpr int kRetimed = 50;

// One group of cues, held here as the session's mirror would hold it.
class OneGroupProvider : public AbstractCueGroupProvider {
public:
    OneGroupProvider() : group_(1) {
        for (int cue = 1; cue <= kCues; ++cue)
            group_.createCue(cue)->setTimecode((cue * 7919) % 3600, 25.0, false, cue % 5 != 0);
    }
    QList<GuiTimecodeCueGroup*> cueGroups() const override {
        return {const_cast<GuiTimecodeCueGroup*>(&group_)};
    }
    GuiTimecodeCueGroup* findCueGroup(qsizetype index) const override {
        return index == 1 ? const_cast<GuiTimecodeCueGroup*>(&group_) : nullptr;
    }
    GuiTimecodeCue* findCue(qsizetype group, qsizetype cue) const override {
        return group == 1 ? group_.findCue(cue) : nullptr;
    }
    void restoreCueGroup(qsizetype) override {}
    TimecodeEventClient* eventClient() const override { return nullptr; }
    void setEventClient(TimecodeEventClient*) override {}
    GuiTimecodeCueGroup& group() { return group_; }

private:
    GuiTimecodeCueGroup group_;
};

double sortKey(bool set, double seconds, int index) {
    return set ? seconds * 1000.0 + index * 1e-4 : 1e9 + index;
}

void BM_CueStartOrderProxy(benchmark::State& state) {
    OneGroupProvider provider;
    TimecodeCueGroupManager manager(&provider, nullptr, nullptr);
    SortableTimecodeCueModel sorted;
    sorted.setManager(&manager);
    sorted.setCueGroupIndex(1);
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < kRetimed; ++i) {
            GuiTimecodeCue* cue = provider.group().findCue(1 + (round * 131 + i * 17) % kCues);
            cue->setTimecode((round * 37 + i * 101) % 3600, 25.0, false, true);
        }
        benchmark::DoNotOptimize(sorted.index(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * kRetimed);
}
BENCHMARK(BM_CueStartOrderProxy)->Unit(benchmark::kMicrosecond);

void BM_QtDynamicSortProxy(benchmark::State& state) {
    QStandardItemModel rows(kCues, 1);
    for (int cue = 1; cue <= kCues; ++cue)
        rows.setData(rows.index(cue - 1, 0), sortKey(cue % 5 != 0, (cue * 7919) % 3600, cue),
                     Qt::UserRole);
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(&rows);
    sorted.setSortRole(Qt::UserRole);
    sorted.setDynamicSortFilter(true);
    sorted.sort(0);
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < kRetimed; ++i) {
            const int cue = 1 + (round * 131 + i * 17) % kCues;
            rows.setData(rows.index(cue - 1, 0), sortKey(true, (round * 37 + i * 101) % 3600, cue),
                         Qt::UserRole);
        }
        benchmark::DoNotOptimize(sorted.index(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * kRetimed);
}
BENCHMARK(BM_QtDynamicSortProxy)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tessarine

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
