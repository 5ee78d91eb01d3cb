/*
 * Turns editing requests into commands for the session, which executes them. Cue edits are made on
 * a copy of the whole group, which modify then submits as the group's replacement; groups are
 * added and removed by commands of their own. A true result means only that the command was handed
 * over: a later refusal of a modification arrives as cueGroupModificationRefused.
 */
#include "common/media/cuegrouprequester.h"

#include "common/commands/cuegroupcommands.h"
#include "common/commands/invokemethodcommand.h"
#include "common/models/objecttreemodel.h"
#include "common/session/session.h"

// The library has a member named like the Qt keyword.
#undef slots
#include "glimvane/media/media_library.h"

#include <QtCore/QDebug>

#include <climits>

namespace tessarine {

namespace {

const QString kFirstPlayer = QStringLiteral("/device/players/0");

// Deleted when its initialisation failed, else handed to the session.
template <typename Command>
bool handOver(Command* command, bool initialized) {
    // A command that failed to initialise never reaches the session, so it has to be deleted here.
    // After the handover the pointer is not used again.
    if (!initialized) {
        delete command;
        return false;
    }
    Session::instance()->executeCommand(command);
    return true;
}

// One above the highest number, as the map is ordered by key: cues 1, 2 and 5 give 6, and the gap
// at 3 is not filled.
int32_t nextCueNumber(const CueGroup& group) {
    return group.getCues().empty() ? 1 : group.getCues().rbegin()->first + 1;
}

} // namespace

CueGroupRequester::CueGroupRequester(MediaLibrary* library, QObject* parent)
    : AbstractCueGroupRequester(parent), library_(library) {}

// Logs a failed lookup itself, so callers only need to return false.
const CueGroup* CueGroupRequester::findGroup(qint64 group) const {
    // Numbers beyond the library's 32-bit keys would be cut to another group's.
    const CueGroup* found = group >= 1 && group <= INT_MAX
                                ? std::as_const(library_->cueGroups).find(static_cast<int>(group))
                                : nullptr;
    if (!found)
        qWarning() << "Unable to find cue group" << group;
    return found;
}

qint64 CueGroupRequester::nextGroupNumber() const {
    const CueLibrary::CueGroups& groups = library_->cueGroups.getCueGroups();
    // Widened before adding, so a highest key of 2147483647 gives 2147483648 instead of
    // overflowing an int.
    return groups.empty() ? 1 : qint64(groups.rbegin()->first) + 1;
}

// The group number must have passed findGroup, as it is cast to int here without another check.
bool CueGroupRequester::modify(qint64 group, const CueGroup& replacement) {
    auto* command = new ModifyCueGroupCommand;
    // Connected before the handover, so that no refusal can be missed. The lambda supplies the
    // group number for the signal.
    connect(command, &AbstractDiffApiCommand::refused, this,
            [this, group] { Q_EMIT cueGroupModificationRefused(group); });
    return handOver(command, command->init(*library_, static_cast<int>(group), replacement));
}

bool CueGroupRequester::requestAddCueGroup(const QString& name) {
    CueGroup group(name.toStdString(), {});
    group.setActive(true);
    auto* command = new AddCueGroupCommand;
    return handOver(command, command->init(*library_, nextGroupNumber(), group));
}

// There is no lookup beforehand; the command's init decides whether the number can be used.
bool CueGroupRequester::requestRemoveCueGroup(qint64 group) {
    auto* command = new RemoveCueGroupCommand;
    return handOver(command, command->init(*library_, group));
}

bool CueGroupRequester::requestRemoveAllCueGroups() {
    auto* command = new RemoveAllCueGroupsCommand;
    return handOver(command, command->init(*library_));
}

bool CueGroupRequester::requestAddCue(qint64 group, const QString& label) {
    const CueGroup* found = findGroup(group);
    if (!found)
        return false;
    CueGroup copy = *found;
    // The new cue has no timecode, no action and an empty media URL; only its label is given.
    if (!copy.addCue(nextCueNumber(copy),
                     Cue(std::nullopt, label.toStdString(), CueAction::none, std::string()))) {
        qWarning() << "Unable to add cue" << label << "to cue group" << group;
        return false;
    }
    return modify(group, copy);
}

bool CueGroupRequester::requestRemoveCue(qint64 group, qint64 cue) {
    const CueGroup* found = findGroup(group);
    if (!found)
        return false;
    CueGroup copy = *found;
    // The range is checked before the cast, which would otherwise turn 4294967297 into 1 and
    // remove the wrong cue.
    if (cue < 1 || cue > INT_MAX || !copy.removeCue(static_cast<int>(cue))) {
        qWarning() << "Removing cue ( index" << cue << ") from group" << group << "failed";
        return false;
    }
    return modify(group, copy);
}

bool CueGroupRequester::requestDuplicateCueGroup(qint64 group) {
    const CueGroup* found = findGroup(group);
    if (!found)
        return false;
    auto* command = new AddCueGroupCommand;
    // The copy keeps the name and cues of the original and differs only in its number.
    return handOver(command, command->init(*library_, nextGroupNumber(), *found));
}

bool CueGroupRequester::requestDuplicateCue(qint64 group, qint64 cue) {
    const CueGroup* found = findGroup(group);
    if (!found)
        return false;
    // A number out of range is treated like a missing cue: both give end().
    const auto original = cue >= 1 && cue <= INT_MAX
                              ? found->getCues().find(static_cast<int32_t>(cue))
                              : found->getCues().end();
    if (original == found->getCues().end()) {
        qWarning() << "Unable to find cue" << cue << "in group" << group;
        return false;
    }
    CueGroup copy = *found;
    // The duplicate goes to the end of the numbering: duplicating cue 1 of cues 1 and 4 creates
    // cue 5.
    copy.addCue(nextCueNumber(copy), original->second);
    return modify(group, copy);
}

bool CueGroupRequester::requestModifyCueGroup(qint64 group, const CueGroup& replacement) {
    if (!findGroup(group))
        return false;
    return modify(group, replacement);
}

// Calls a method on the first player object and leaves the library alone. The numbers are not
// checked against the library.
bool CueGroupRequester::requestTriggerCue(qint64 group, qint64 cue) const {
    qDebug() << "Triggering cue group" << group << "and cue" << cue;
    const QModelIndex player = Session::instance()->objectTreeModel()->index(kFirstPlayer);
    // The model hands the object out as a void pointer. If the player is not in the tree, null
    // goes to init, whose result decides.
    auto* object =
        player.isValid()
            ? static_cast<Object*>(player.data(ObjectTreeModel::ObjectRole).value<void*>())
            : nullptr;
    VariantMap arguments;
    arguments["cueGroupId"] = Variant(group);
    arguments["cueId"] = Variant(cue);
    auto* command = new InvokeMethodCommand;
    command->setText(tr("Trigger cue test"));
    if (!command->init(object, QStringLiteral("triggerCue"), arguments)) {
        qWarning() << "Failed to init InvokeMethodCommand";
        delete command;
        return false;
    }
    Session::instance()->executeCommand(command);
    return true;
}

} // namespace tessarine

#include "moc_cuegrouprequester.cpp"
