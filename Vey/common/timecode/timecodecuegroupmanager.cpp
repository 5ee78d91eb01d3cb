/*
 * Panel edits pass through here to the requester and lookups go to the provider; either may be
 * null, and then requests do nothing and lookups give null. An edit that cannot be sent or is
 * refused ends in restore(), which has the provider put the group back. Folding runs on a path of
 * its own: a group's isCollapsedChanged updates the number list in the configuration, and a change
 * of that setting puts the flags on the groups again. The two directions do not chase each other,
 * because the list is written only when it disagrees with the group.
 */
#include "common/timecode/timecodecuegroupmanager.h"

#include "common/config/configuration.h"
#include "common/media/abstractcuegroupprovider.h"
#include "common/media/abstractcuegrouprequester.h"
#include "common/media/cuegroupprovider.h"
#include "common/media/cuegrouprequester.h"
#include "common/media/guitimecodecue.h"
#include "common/media/guitimecodecuegroup.h"
#include "common/session/session.h"

#include "glimvane/media/cue_group.h"

#include <QtCore/QDebug>

namespace tessarine {

namespace {

// Reads group numbers from a setting value in whichever form it comes. An entry that is no number
// is left out instead of turning into 0, so the texts "3", "x" and "7" give 3 and 7. An invalid
// variant gives an empty list, which means that no group is folded.
QList<int> toIntList(const QVariant& value) {
    if (value.canConvert<QList<int>>() && value.metaType() == QMetaType::fromType<QList<int>>())
        return value.value<QList<int>>();
    // Read back from the settings file, the list comes as a list of variants or texts.
    QList<int> list;
    for (const QVariant& item : value.toList()) {
        bool ok = false;
        const int number = item.toInt(&ok);
        if (ok)
            list << number;
    }
    return list;
}

} // namespace

// Each part falls back to null when there is no session, and the other constructor accepts null
// for all three.
TimecodeCueGroupManager::TimecodeCueGroupManager(QObject* parent)
    : TimecodeCueGroupManager(
          Session::instance() ? Session::instance()->timecodeCueGroupProvider() : nullptr,
          Session::instance() ? Session::instance()->timecodeCueGroupRequester() : nullptr,
          Session::instance() ? Session::instance()->configuration() : nullptr, parent) {}

TimecodeCueGroupManager::TimecodeCueGroupManager(AbstractCueGroupProvider* provider,
                                                 AbstractCueGroupRequester* requester,
                                                 Configuration* configuration, QObject* parent)
    : AbstractTimecodeCueGroupManager(parent), provider_(provider), requester_(requester),
      configuration_(configuration) {
    if (provider_) {
        connect(provider_, &AbstractCueGroupProvider::cueGroupAdded, this,
                &TimecodeCueGroupManager::handleCueGroupAdded);
        connect(provider_, &AbstractCueGroupProvider::cueGroupRemoved, this,
                &TimecodeCueGroupManager::handleCueGroupRemoved);
        connect(provider_, &AbstractCueGroupProvider::cueGroupsReset, this,
                &TimecodeCueGroupManager::handleCueGroupsReset);
        // A manager made while groups exist follows them at once, not from the next reset.
        for (GuiTimecodeCueGroup* group : provider_->cueGroups())
            observeCollapsing(group);
    }
    // A refusal comes some time after the request and carries only the group number, so the group
    // is put back by number and not through a kept pointer.
    if (requester_)
        connect(requester_, &AbstractCueGroupRequester::cueGroupModificationRefused, this,
                [this](qint64 group) { restore(group); });
    if (configuration_)
        connect(configuration_, &Configuration::optionChanged, this,
                &TimecodeCueGroupManager::handleConfigurationChanged);
    // optionChanged tells only of later changes, so the stored state has to be applied once here.
    loadCueGroupCollapsedState();
}

TimecodeCueGroupManager::~TimecodeCueGroupManager() = default;

AbstractCueGroupProvider* TimecodeCueGroupManager::provider() const { return provider_; }

GuiTimecodeCueGroup* TimecodeCueGroupManager::findCueGroup(qsizetype cueGroupIndex) {
    return provider_ ? provider_->findCueGroup(cueGroupIndex) : nullptr;
}

GuiTimecodeCue* TimecodeCueGroupManager::findCue(qsizetype cueGroupIndex, qsizetype cueIndex) {
    return provider_ ? provider_->findCue(cueGroupIndex, cueIndex) : nullptr;
}

void TimecodeCueGroupManager::createNewCueGroup(QString name) {
    if (requester_)
        requester_->requestAddCueGroup(name);
}

void TimecodeCueGroupManager::removeCueGroup(const GuiTimecodeCueGroup* cueGroup) {
    if (cueGroup)
        removeCueGroup(cueGroup->index());
}

void TimecodeCueGroupManager::removeCueGroup(qsizetype cueGroupIndex) {
    if (requester_)
        requester_->requestRemoveCueGroup(cueGroupIndex);
}

// Sends the group as it stands in the mirror, so the caller edits the mirror first and calls this
// afterwards. A failure to send is known at once from the return value; a refusal arrives later
// through cueGroupModificationRefused.
void TimecodeCueGroupManager::modifyCueGroup(const GuiTimecodeCueGroup* cueGroup) {
    if (!cueGroup || !requester_)
        return;
    // An edit that cannot be sent (no connection, the group gone from the library) must not
    // stay in the mirror as if the server held it.
    if (!requester_->requestModifyCueGroup(cueGroup->index(),
                                           GuiTimecodeCueGroup::toSdkType(*cueGroup)))
        restore(cueGroup->index());
}

void TimecodeCueGroupManager::createNewCue(qsizetype cueGroupIndex, QString cueName) {
    if (requester_)
        requester_->requestAddCue(cueGroupIndex, cueName);
}

void TimecodeCueGroupManager::removeCue(qsizetype cueGroupIndex, qsizetype cueIndex) {
    if (requester_)
        requester_->requestRemoveCue(cueGroupIndex, cueIndex);
}

// The request needs the group number beside the cue number, so a cue that belongs to no group is
// left alone.
void TimecodeCueGroupManager::removeCue(const GuiTimecodeCue* cue) {
    if (cue && cue->group())
        removeCue(cue->group()->index(), cue->index());
}

void TimecodeCueGroupManager::triggerCue(qsizetype cueGroupIndex, qsizetype cueIndex) const {
    if (requester_)
        requester_->requestTriggerCue(cueGroupIndex, cueIndex);
}

void TimecodeCueGroupManager::duplicateCueGroup(qsizetype cueGroupIndex) {
    if (requester_)
        requester_->requestDuplicateCueGroup(cueGroupIndex);
}

void TimecodeCueGroupManager::duplicateCue(qsizetype cueGroupIndex, qsizetype cueIndex) {
    if (requester_)
        requester_->requestDuplicateCue(cueGroupIndex, cueIndex);
}

void TimecodeCueGroupManager::removeAllCueGroups() {
    if (requester_)
        requester_->requestRemoveAllCueGroups();
}

void TimecodeCueGroupManager::restore(qsizetype cueGroupIndex) const {
    if (provider_)
        provider_->restoreCueGroup(cueGroupIndex);
}

// Reads the setting anew on each call; no copy is kept here that could fall behind the
// configuration.
QList<int> TimecodeCueGroupManager::collapsedCueGroups() const {
    return configuration_ ? toIntList(configuration_->value(COLLAPSED_CUE_GROUPS)) : QList<int>();
}

// Sets the flag on every group, not just on the listed ones: with the list 2, 5 the groups 2 and 5
// fold while group 3 unfolds. A listed number without a group is passed over and stays in the
// setting.
void TimecodeCueGroupManager::applyCollapsedState(const QList<int>& collapsed) const {
    if (!provider_)
        return;
    for (GuiTimecodeCueGroup* group : provider_->cueGroups())
        group->setIsCollapsed(collapsed.contains(static_cast<int>(group->index())));
}

void TimecodeCueGroupManager::loadCueGroupCollapsedState() const {
    applyCollapsedState(collapsedCueGroups());
}

// Uses the list that came with the signal and leaves other options alone.
void TimecodeCueGroupManager::handleConfigurationChanged(ConfigurationOption opt,
                                                         QVariant value) const {
    if (opt == COLLAPSED_CUE_GROUPS)
        applyCollapsedState(toIntList(value));
}

// Brings the stored list in line with one group. With 2, 5 stored, unfolding group 5 writes 2, and
// folding group 7 after that writes 2, 7.
void TimecodeCueGroupManager::storeCueGroupCollapsedState(const GuiTimecodeCueGroup& cueGroup) {
    if (!configuration_)
        return;
    QList<int> collapsed = collapsedCueGroups();
    const int index = static_cast<int>(cueGroup.index());
    // This also stops the echo: when loadCueGroupCollapsedState changes a flag, the list already
    // agrees and nothing is written back.
    if (collapsed.contains(index) == cueGroup.isCollapsed())
        return;
    if (cueGroup.isCollapsed())
        collapsed.append(index);
    else
        collapsed.removeAll(index);
    qDebug() << "Applying new configuration for collapsed cue group indexes:" << collapsed;
    configuration_->setValue(COLLAPSED_CUE_GROUPS, QVariant::fromValue(collapsed));
}

// Passing null as the slot drops all connections of this signal to the manager, which is the way
// to remove a lambda whose connection handle was not kept.
void TimecodeCueGroupManager::observeCollapsing(GuiTimecodeCueGroup* cueGroup) {
    // A group already followed is not followed twice.
    disconnect(cueGroup, &GuiTimecodeCueGroup::isCollapsedChanged, this, nullptr);
    // The captured pointer stays valid for the lambda, since the connection ends when the group,
    // its sender, is destroyed.
    connect(cueGroup, &GuiTimecodeCueGroup::isCollapsedChanged, this,
            [this, cueGroup] { storeCueGroupCollapsedState(*cueGroup); });
}

void TimecodeCueGroupManager::handleCueGroupAdded(GuiTimecodeCueGroup* cueGroup) {
    observeCollapsing(cueGroup);
    loadCueGroupCollapsedState();
}

// Only the connections go. The group's number stays in the setting, so a group added later under
// the same number takes over the folded state.
void TimecodeCueGroupManager::handleCueGroupRemoved(const GuiTimecodeCueGroup* cueGroup) const {
    disconnect(cueGroup, nullptr, this, nullptr);
}

// provider_ needs no check, as this slot is connected only when there is a provider. The groups
// are followed again because the reset may have brought new objects.
void TimecodeCueGroupManager::handleCueGroupsReset() {
    for (GuiTimecodeCueGroup* group : provider_->cueGroups())
        observeCollapsing(group);
    loadCueGroupCollapsedState();
}

} // namespace tessarine

#include "moc_timecodecuegroupmanager.cpp"
