/*
 * Shows the cues of the group chosen by cueGroupIndex_ and takes edits back. A new index or the
 * coming and going of that group reloads all rows, while single cues are added or removed one at a
 * time after isListed() has sorted out those of other groups. Each cue's signals refresh single
 * roles. A write changes the mirror cue in setRoleValue(), and requestModification() then hands
 * its whole group to the manager, which puts the group back if the change fails.
 */
#include "common/timecode/timecodecuemodel.h"

#include "common/media/abstractcuegroupprovider.h"
#include "common/media/guitimecodecue.h"
#include "common/media/guitimecodecuegroup.h"
#include "common/timecode/abstracttimecodecuegroupmanager.h"

#include <QtCore/QUrl>

namespace tessarine {

namespace {

// The numeric value of an enumeration written from QML (a number) or from C++ (the enum).
template <typename E>
bool readEnum(const QVariant& value, E& out) {
    // The result goes to out only after a successful conversion, so a text such as "abc" gives
    // false and leaves out as it was.
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok)
        return false;
    out = static_cast<E>(number);
    return true;
}

} // namespace

// cueGroupIndex_ is already -1 when setManager runs, so no group is looked up until an index is
// set.
TimecodeCueModel::TimecodeCueModel(AbstractTimecodeCueGroupManager* manager, QObject* parent)
    : AbstractTimecodeListModel(parent) {
    setManager(manager);
}

TimecodeCueModel::~TimecodeCueModel() = default;

// QML delegates use these texts by name, so renaming one breaks them without a compile error.
QHash<int, QByteArray> TimecodeCueModel::roleNames() const {
    return {{IndexRole, "cueIndex"},
            {LabelRole, "label"},
            {IsActiveRole, "isActive"},
            {TriggeredStateRole, "triggeredState"},
            {StatusRole, "status"},
            {ActionRole, "action"},
            {MediaUrlRole, "mediaUrl"},
            {MediaLabelRole, "mediaLabel"},
            {TimecodeStringRole, "timecodeString"},
            {IsTimecodeSetRole, "isTimecodeSet"},
            {IsActionValidRole, "isActionValid"},
            {TransitionTypeRole, "transitionType"},
            {TransitionDurationRole, "transitionDuration"},
            {GroupRole, "group"}};
}

// The signal goes out before the reload, so a slot called directly by it still finds the former
// group's rows. cueCountChanged follows from reload() once the rows are new.
void TimecodeCueModel::setCueGroupIndex(qsizetype index) {
    if (index == cueGroupIndex_)
        return;
    cueGroupIndex_ = index;
    Q_EMIT cueGroupIndexChanged();
    reload();
}

// A negative index means that no group is chosen and gives null quietly. An index that is set but
// not found gives null with a warning, and getItems() then lists nothing.
GuiTimecodeCueGroup* TimecodeCueModel::cueGroup() const {
    if (cueGroupIndex_ < 0 || !manager())
        return nullptr;
    GuiTimecodeCueGroup* group = manager()->findCueGroup(cueGroupIndex_);
    if (!group)
        qWarning() << "Unable to find cue group" << cueGroupIndex_;
    return group;
}

// Announces the count after every reload, even when the new group has as many cues as the old one.
void TimecodeCueModel::reload() {
    AbstractTimecodeListModel::reload();
    Q_EMIT cueCountChanged();
}

// The provider reports cues of all groups through the same signals, so each must be checked here
// before it touches the rows.
bool TimecodeCueModel::isListed(const GuiTimecodeCue* cue) const {
    return cue && cue->group() && cue->group()->index() == cueGroupIndex_;
}

// Serves both adding and removing. The chosen index is kept when its group goes, so a group added
// later under the same number fills the list again.
void TimecodeCueModel::handleCueGroupChange(const GuiTimecodeCueGroup* cueGroup) {
    if (cueGroup && cueGroup->index() == cueGroupIndex_)
        reload();
}

void TimecodeCueModel::observeManager(AbstractTimecodeCueGroupManager* manager) {
    AbstractTimecodeBaseModel::observeManager(manager);
    AbstractCueGroupProvider* provider = manager->provider();
    if (!provider)
        return;
    connect(provider, &AbstractCueGroupProvider::cueGroupRemoved, managerContext(),
            [this](GuiTimecodeCueGroup* group) { handleCueGroupChange(group); });
    connect(provider, &AbstractCueGroupProvider::cueGroupAdded, managerContext(),
            [this](GuiTimecodeCueGroup* group) { handleCueGroupChange(group); });
    // cueCount() is the row count, so the signal has to come after the row has been handled, here
    // and in the removal below.
    connect(provider, &AbstractCueGroupProvider::cueAdded, managerContext(),
            [this](GuiTimecodeCue* cue) {
                if (!isListed(cue))
                    return;
                handleItemAddedToProvider(cue);
                Q_EMIT cueCountChanged();
            });
    connect(provider, &AbstractCueGroupProvider::cueRemoved, managerContext(),
            [this](GuiTimecodeCue* cue) {
                if (!isListed(cue))
                    return;
                handleItemRemovedFromProvider(cue);
                Q_EMIT cueCountChanged();
            });
}

void TimecodeCueModel::observeItem(GuiTimecodeCue* item) {
    // Builds one connection for each signal and role pair. The signal types differ, hence the
    // generic lambda; item and role are copied into the inner one, as the locals are gone when it
    // runs.
    const auto follow = [this, item](auto signal, int role) {
        connect(item, signal, this, [this, item, role] { handleDataChange(item, role); });
    };
    // IndexRole and GroupRole are the two roles without a signal here, so a view reads them anew
    // only when its rows are rebuilt or refreshed for another reason.
    follow(&GuiTimecodeCue::labelChanged, LabelRole);
    follow(&GuiTimecodeCue::isActiveChanged, IsActiveRole);
    follow(&GuiTimecodeCue::statusChanged, StatusRole);
    follow(&GuiTimecodeCue::actionChanged, ActionRole);
    follow(&GuiTimecodeCue::mediaUrlChanged, MediaUrlRole);
    follow(&GuiTimecodeCue::triggeredStateChanged, TriggeredStateRole);
    follow(&GuiTimecodeCue::mediaLabelChanged, MediaLabelRole);
    follow(&GuiTimecodeCue::timecodeStringChanged, TimecodeStringRole);
    follow(&GuiTimecodeCue::isTimecodeSetChanged, IsTimecodeSetRole);
    follow(&GuiTimecodeCue::isActionValidChanged, IsActionValidRole);
    follow(&GuiTimecodeCue::transitionDurationChanged, TransitionDurationRole);
    follow(&GuiTimecodeCue::transitionTypeChanged, TransitionTypeRole);
}

qint64 TimecodeCueModel::getItemIndex(const GuiTimecodeCue* item) const {
    return item ? item->index() : -1;
}

QList<GuiTimecodeCue*> TimecodeCueModel::getItems() const {
    const GuiTimecodeCueGroup* group = cueGroup();
    return group ? group->cues() : QList<GuiTimecodeCue*>();
}

QVariant TimecodeCueModel::getRoleValue(const GuiTimecodeCue* item, int role) const {
    switch (role) {
    case IndexRole: return QVariant::fromValue(item->index());
    case LabelRole: return item->label();
    case IsActiveRole: return item->isActive();
    case TriggeredStateRole: return QVariant::fromValue(item->triggeredState());
    case StatusRole: return QVariant::fromValue(item->status());
    case ActionRole: return QVariant::fromValue(item->action());
    case MediaUrlRole: return item->mediaUrl();
    case MediaLabelRole: return item->mediaLabel();
    case TimecodeStringRole: return item->timecodeString();
    case IsTimecodeSetRole: return item->isTimecodeSet();
    case IsActionValidRole: return item->isActionValid();
    case TransitionTypeRole: return QVariant::fromValue(item->transitionType());
    case TransitionDurationRole: return item->transitionDuration();
    // A const cue hands out a const group, but the variant must hold the plain pointer type for
    // readers to get the group object back out.
    case GroupRole: return QVariant::fromValue(const_cast<GuiTimecodeCueGroup*>(item->group()));
    default: qWarning() << "Unhandled role" << role << "on cue" << item->index(); return {};
    }
}

// Writes one role into the mirror cue and returns true only when something changed, so an
// unchanged value causes no request. A number that cannot be read for an enumeration counts as no
// change. Roles that the cue works out or the server reports, such as StatusRole or
// IsActionValidRole, end in the default branch.
bool TimecodeCueModel::setRoleValue(GuiTimecodeCue* item, int role, const QVariant& value) {
    switch (role) {
    case LabelRole:
        if (value.toString() == item->label())
            return false;
        item->setLabel(value.toString());
        return true;
    case IsActiveRole:
        if (value.toBool() == item->isActive())
            return false;
        item->setIsActive(value.toBool());
        return true;
    case ActionRole: {
        GuiTimecodeCue::CueAction action{};
        if (!readEnum(value, action) || action == item->action())
            return false;
        item->setAction(action);
        return true;
    }
    case TransitionTypeRole: {
        GuiTimecodeCue::TransitionType type{};
        if (!readEnum(value, type) || type == item->transitionType())
            return false;
        item->setTransitionType(type);
        return true;
    }
    case TransitionDurationRole:
        if (value.toReal() == item->transitionDuration())
            return false;
        item->setTransitionDuration(value.toReal());
        return true;
    case MediaUrlRole: {
        // The comparison is made on the media identifier and not on the URL text, so two URLs that
        // lead to the same identifier count as equal.
        const MediaItemIdentifier id = urlToId(value.toUrl().toString().toStdString());
        if (id == item->mediaId())
            return false;
        item->setMediaId(id);
        return true;
    }
    case TimecodeStringRole:
        if (value.toString() == item->timecodeString())
            return false;
        item->setTimecodeString(value.toString());
        return true;
    default: return false;
    }
}

// There is no request for a single cue's fields; the group is sent with all its cues. A cue
// without a group cannot be sent.
void TimecodeCueModel::requestModification(GuiTimecodeCue* item) {
    if (manager() && item->group())
        manager()->modifyCueGroup(item->group());
}

} // namespace tessarine

#include "moc_timecodecuemodel.cpp"
