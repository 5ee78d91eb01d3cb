/*
 * Turns one edit of the cue groups into a redo patch and an undo patch. Each init first asks for
 * the library client, then edits a copy of the library's cue groups and hands the old and the new
 * state to setCueGroupPatches, which builds the patches from the groups that differ. The library
 * passed in is only read. The text and the initialized flag are set last, so an init that is
 * refused on the way sets neither.
 */
#include "common/commands/cuegroupcommands.h"

#include "common/commands/librarycommandsupport.h"

#undef slots
#include "glimvane/media/media_library.h"

#include <QtCore/QDebug>

#include <climits>

namespace tessarine {

using librarycommands::addressText;
using librarycommands::hasApi;
using librarycommands::kNoApi;
using librarycommands::setCueGroupPatches;

namespace {

// The cue groups are keyed by 32-bit numbers from 1 on; a wider number would be cut to
// another group's.
bool isCueGroupNumber(qint64 number) { return number >= 1 && number <= INT_MAX; }

} // namespace

bool AddCueGroupCommand::init(const MediaLibrary& library, qint64 number, const CueGroup& group) {
    if (!hasApi("No API available, check connection?"))
        return false;
    // Has to come before the casts to int below: 4294967297, for example, would otherwise arrive
    // as key 1.
    if (!isCueGroupNumber(number)) {
        qWarning() << "Invalid cue group number" << number;
        return false;
    }
    CueLibrary cueGroups = library.cueGroups;
    if (cueGroups.find(static_cast<int>(number))) {
        qWarning() << "Cue group" << number << "already exists in media library";
        return false;
    }
    cueGroups.insert(static_cast<int>(number), group);
    if (!setCueGroupPatches(*this, library.cueGroups, cueGroups))
        return false;
    setText(tr("Add cue group '%1' to index %2")
                .arg(QString::fromStdString(group.getName()))
                .arg(number));
    setInitialized(true);
    return true;
}

bool ModifyCueGroupCommand::init(const MediaLibrary& library, int number, const CueGroup& group) {
    if (!hasApi("No API available, check connection?"))
        return false;
    CueLibrary cueGroups = library.cueGroups;
    if (number < 1 || !cueGroups.find(number)) {
        qWarning() << "Unable to find cue group" << number;
        return false;
    }
    // The old group goes first so that the insert meets a free number. A changed group 5 then
    // appears under "5" in both states, the old content for undo and the new for redo.
    cueGroups.remove(number);
    cueGroups.insert(number, group);
    if (!setCueGroupPatches(*this, library.cueGroups, cueGroups))
        return false;
    setText(tr("Modify cue group '%1' at index %2")
                .arg(QString::fromStdString(group.getName()))
                .arg(number));
    setInitialized(true);
    return true;
}

bool RemoveCueGroupCommand::init(const MediaLibrary& library, qint64 number) {
    if (!hasApi(kNoApi))
        return false;
    CueLibrary cueGroups = library.cueGroups;
    // The range test runs first, so a number outside the keys never reaches the cast.
    if (!isCueGroupNumber(number) || !cueGroups.remove(static_cast<int>(number))) {
        qWarning() << "Unable to build redo Patch due failed cue group removal";
        return false;
    }
    if (!setCueGroupPatches(*this, library.cueGroups, cueGroups))
        return false;
    // The name comes from the untouched library, as the copy has already lost the group. The
    // removal from that copy succeeded, so the same number is found here.
    const CueGroup* removed = library.cueGroups.find(static_cast<int>(number));
    setText(tr("Remove cue group '%1'").arg(QString::fromStdString(removed->getName())));
    setInitialized(true);
    return true;
}

bool RemoveAllCueGroupsCommand::init(const MediaLibrary& library) {
    if (!hasApi(kNoApi))
        return false;
    CueLibrary cueGroups = library.cueGroups;
    // With an empty copy, every group of the library counts as removed, and the undo side carries
    // them all.
    cueGroups.clear();
    if (!setCueGroupPatches(*this, library.cueGroups, cueGroups))
        return false;
    setText(tr("Remove all cue groups"));
    setInitialized(true);
    return true;
}

} // namespace tessarine
