/*
 * Connects the UI message factory to the cue action dialog through three callbacks: find a group,
 * find a cue in it, and make the dialog for that cue. The dialog gets a copy of the cue's values,
 * and its confirmed signal leads to writeCueAction(), which looks the cue up anew, changes it and
 * requests the modified group from the server. Between opening and confirming, only the group and
 * cue numbers are kept.
 */
#include "common/timecode/cueactionediting.h"

#include "common/media/cuegroupprovider.h"
#include "common/media/cuegrouprequester.h"
#include "common/media/guitimecodecue.h"
#include "common/media/guitimecodecuegroup.h"
#include "common/session/session.h"
#include "common/shell/uimessagefactory.h"
#include "common/timecode/cueactiondialog.h"

#include "glimvane/media/cue.h"
#include "glimvane/media/cue_group.h"
#include "glimvane/media/transitiontype.h"

#include <QtCore/QDebug>

namespace tessarine {

namespace {

// Null without a session. It is asked for on each use instead of being stored, so a callback
// installed early works with the session of the moment.
CueGroupProvider* cueGroups() {
    Session* session = Session::instance();
    return session ? session->timecodeCueGroupProvider() : nullptr;
}

CueActionDialogConfig configOf(const GuiTimecodeCue& cue) {
    CueActionDialogConfig config;
    config.cueIndex = cue.index();
    config.label = cue.label();
    config.timecodeString = cue.timecodeString();
    // The cue's own enums go through the SDK types to the ints that the dialog compares with.
    // writeCueAction() makes the same conversion backwards, so both must change together.
    config.actionConfig.action = static_cast<int>(GuiTimecodeCue::toSdkType(cue.action()));
    config.actionConfig.transitionType =
        static_cast<int>(GuiTimecodeCue::toSdkType(cue.transitionType()));
    config.actionConfig.transitionDuration = cue.transitionDuration();
    config.actionConfig.target = cue.mediaId();
    return config;
}

} // namespace

void installCueActionEditing() {
    UIMessageFactory::CueEditing editing;
    editing.findCueGroup = [](qsizetype cueGroupIndex) -> QObject* {
        CueGroupProvider* provider = cueGroups();
        return provider ? provider->findCueGroup(cueGroupIndex) : nullptr;
    };
    editing.findCue = [](QObject* cueGroup, qsizetype cueIndex) -> QObject* {
        // The factory passes plain QObjects; the cast yields null for null or for an object of
        // another class, and the lookup then finds nothing.
        auto* group = qobject_cast<GuiTimecodeCueGroup*>(cueGroup);
        return group ? group->findCue(cueIndex) : nullptr;
    };
    editing.createDialog = [](QObject* cueObject, QWidget* parent) -> ZvDialog* {
        auto* cue = qobject_cast<GuiTimecodeCue*>(cueObject);
        // A cue outside a group has no group number to write back to, so no dialog is made for it.
        if (!cue || !cue->group())
            return nullptr;
        auto* dialog = new CueActionDialog(configOf(*cue), parent);
        // The cue is found again by its numbers when the result comes: the object it was
        // opened for may be gone by then.
        const qsizetype groupIndex = cue->group()->index();
        const qsizetype cueIndex = cue->index();
        // The dialog is also the context object, so the connection ends with it.
        QObject::connect(dialog, &CueActionDialog::confirmed, dialog,
                         [groupIndex, cueIndex](const CueActionConfig& result) {
                             writeCueAction(groupIndex, cueIndex, result);
                         });
        return dialog;
    };
    UIMessageFactory::setCueEditing(std::move(editing));
}

bool writeCueAction(qsizetype cueGroupIndex, qsizetype cueIndex, const CueActionConfig& result) {
    qDebug() << "Accepting cue editing dialog...";
    CueGroupProvider* provider = cueGroups();
    GuiTimecodeCueGroup* group = provider ? provider->findCueGroup(cueGroupIndex) : nullptr;
    GuiTimecodeCue* cue = group ? group->findCue(cueIndex) : nullptr;
    CueGroupRequester* requester =
        Session::instance() ? Session::instance()->timecodeCueGroupRequester() : nullptr;
    // Checked before the first setter, so a missing session, group, cue or requester leaves the
    // cue entirely unchanged.
    if (!cue || !requester) {
        qWarning() << "Cue" << cueIndex << "of group" << cueGroupIndex
                   << "no longer exists: its action is left alone";
        return false;
    }
    cue->setAction(GuiTimecodeCue::fromSdk(static_cast<CueAction>(result.action)));
    cue->setTransitionType(
        GuiTimecodeCue::fromSdk(static_cast<TransitionType>(result.transitionType)));
    cue->setTransitionDuration(result.transitionDuration);
    cue->setMediaId(result.target);
    // The request carries the whole group, converted after the setters have run; converting it
    // earlier would send the old action. The result is the requester's own answer.
    return requester->requestModifyCueGroup(cueGroupIndex, GuiTimecodeCueGroup::toSdkType(*group));
}

} // namespace tessarine
