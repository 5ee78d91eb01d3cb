/*
 * Presents the cues of a group in timecode order. The proxy creates its own source model, passes
 * manager and group index through to it and forwards its change signals, so users deal with the
 * proxy alone.
 */
#include "common/timecode/sortabletimecodecuemodel.h"

#include "common/media/guitimecodecue.h"
#include "common/timecode/timecodecuemodel.h"

namespace tessarine {

SortableTimecodeCueModel::SortableTimecodeCueModel(QObject* parent)
    : QSortFilterProxyModel(parent), cues_(new TimecodeCueModel(nullptr, this)) {
    setSourceModel(cues_);
    setSortRole(TimecodeCueModel::TimecodeStringRole);
    // Together with the sort() call below, this keeps the order current as cues change.
    setDynamicSortFilter(true);
    sort(0, Qt::AscendingOrder);
    connect(cues_, &TimecodeCueModel::managerChanged, this,
            &SortableTimecodeCueModel::managerChanged);
    connect(cues_, &TimecodeCueModel::cueGroupIndexChanged, this,
            &SortableTimecodeCueModel::cueGroupIndexChanged);
    connect(cues_, &TimecodeCueModel::cueCountChanged, this,
            &SortableTimecodeCueModel::cueCountChanged);
}

SortableTimecodeCueModel::~SortableTimecodeCueModel() = default;

AbstractTimecodeCueGroupManager* SortableTimecodeCueModel::manager() const {
    return cues_->manager();
}

void SortableTimecodeCueModel::setManager(AbstractTimecodeCueGroupManager* manager) {
    cues_->setManager(manager);
}

qsizetype SortableTimecodeCueModel::cueGroupIndex() const { return cues_->cueGroupIndex(); }

void SortableTimecodeCueModel::setCueGroupIndex(qsizetype index) { cues_->setCueGroupIndex(index); }

qsizetype SortableTimecodeCueModel::cueCount() const { return cues_->cueCount(); }

bool SortableTimecodeCueModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    if (sortRole() != TimecodeCueModel::TimecodeStringRole)
        return QSortFilterProxyModel::lessThan(left, right);
    // The indexes passed in belong to the source model, so their rows can be used on cues_
    // directly.
    const GuiTimecodeCue* a = cues_->getItemAtRow(left.row());
    const GuiTimecodeCue* b = cues_->getItemAtRow(right.row());
    if (!a || !b)
        return left.row() < right.row();
    // Cues without a timecode go last: with times 5 s, none and 2 s the order is 2 s, 5 s, none.
    if (a->isTimecodeSet() != b->isTimecodeSet())
        return a->isTimecodeSet();
    if (a->isTimecodeSet() && a->getTimecodeSeconds() != b->getTimecodeSeconds())
        return a->getTimecodeSeconds() < b->getTimecodeSeconds();
    // Equal times, or two cues without one, fall back on the cue index, which keeps their order
    // defined.
    return a->index() < b->index();
}

} // namespace tessarine

#include "moc_sortabletimecodecuemodel.cpp"
