/*
 * Keeps the cues of one group in a map sorted by cue number and announces cues that are added or
 * removed. createCue and removeCue both take the old object out of the map before takeOut emits
 * cueRemoved, so a listener that looks the number up at that moment no longer finds the old cue.
 * Each cue is a child of the group and dies with it at the latest.
 */
#include "common/media/guitimecodecuegroup.h"

#include "common/media/assignchanged.h"
#include "common/media/guitimecodecue.h"

#include "glimvane/media/cue_group.h"

#include <map>

namespace tessarine {

GuiTimecodeCueGroup::GuiTimecodeCueGroup(qint64 index, QObject* parent)
    : QObject(parent), index_(index) {}

GuiTimecodeCueGroup::~GuiTimecodeCueGroup() = default;

void GuiTimecodeCueGroup::setName(const QString& name) {
    assignChanged(name_, name, this, &GuiTimecodeCueGroup::nameChanged);
}

void GuiTimecodeCueGroup::setIsActive(bool active) {
    assignChanged(isActive_, active, this, &GuiTimecodeCueGroup::isActiveChanged);
}

void GuiTimecodeCueGroup::setIsCollapsed(bool collapsed) {
    assignChanged(isCollapsed_, collapsed, this, &GuiTimecodeCueGroup::isCollapsedChanged);
}

QList<GuiTimecodeCue*> GuiTimecodeCueGroup::cues() const { return cues_.values(); }

GuiTimecodeCue* GuiTimecodeCueGroup::findCue(qsizetype cueIndex) const {
    return cues_.value(cueIndex, nullptr);
}

GuiTimecodeCue* GuiTimecodeCueGroup::createCue(qint64 cueIndex) {
    // Creating cue 5 while a cue 5 exists emits cueRemoved for the old one, cueAdded for the new
    // one and then a single cuesChanged.
    if (GuiTimecodeCue* replaced = cues_.value(cueIndex, nullptr)) {
        cues_.remove(cueIndex);
        takeOut(replaced);
    }
    auto* cue = new GuiTimecodeCue(cueIndex, this);
    cues_.insert(cueIndex, cue);
    Q_EMIT cueAdded(cue);
    Q_EMIT cuesChanged();
    return cue;
}

bool GuiTimecodeCueGroup::removeCue(GuiTimecodeCue* cue) {
    if (!cue)
        return false;
    const auto found = cues_.find(cue->index());
    if (found == cues_.end())
        return false;
    // The object stored under the number goes, even when the caller holds an older one.
    GuiTimecodeCue* stored = found.value();
    // The iterator is dead after the erase, which is why the cue pointer was read out of it
    // beforehand.
    cues_.erase(found);
    takeOut(stored);
    Q_EMIT cuesChanged();
    return true;
}

// Deleted later: the bindings that still hold the cue learn of its removal first.
void GuiTimecodeCueGroup::takeOut(GuiTimecodeCue* cue) {
    cue->deleteLater();
    Q_EMIT cueRemoved(cue);
}

CueGroup GuiTimecodeCueGroup::toSdkType(const GuiTimecodeCueGroup& group) {
    CueGroup::Cues cues;
    for (const GuiTimecodeCue* cue : group.cues())
        cues.emplace(static_cast<int32_t>(cue->index()), GuiTimecodeCue::toSdkType(*cue));
    CueGroup result(group.name().toStdString(), std::move(cues));
    result.setActive(group.isActive());
    return result;
}

} // namespace tessarine

#include "moc_guitimecodecuegroup.cpp"
