#pragma once
// What the timecode views read of the timecode cue groups: long-lived group and cue objects,
// and signals naming what a server change added, changed or removed.
#include "common/vey_export.h"

#include <QtCore/QList>
#include <QtCore/QObject>

Q_MOC_INCLUDE("common/media/guitimecodecue.h")
Q_MOC_INCLUDE("common/media/guitimecodecuegroup.h")
Q_MOC_INCLUDE("common/media/timecodeeventclient.h")

namespace tessarine {

class GuiTimecodeCue;
class GuiTimecodeCueGroup;
class TimecodeEventClient;

class VEY_EXPORT AbstractCueGroupProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(tessarine::TimecodeEventClient* eventClient READ eventClient WRITE setEventClient
                   NOTIFY eventClientChanged)
public:
    using QObject::QObject;
    ~AbstractCueGroupProvider() override;

    // In ascending cue group number.
    virtual QList<GuiTimecodeCueGroup*> cueGroups() const = 0;
    Q_INVOKABLE virtual tessarine::GuiTimecodeCueGroup*
    findCueGroup(qsizetype cueGroupIndex) const = 0;
    Q_INVOKABLE virtual tessarine::GuiTimecodeCue* findCue(qsizetype cueGroupIndex,
                                                           qsizetype cueIndex) const = 0;
    // Sets the group's and its cues' values again from the library replica (what the server
    // holds), dropping local edits that never reached it; nothing for an unknown group.
    virtual void restoreCueGroup(qsizetype cueGroupIndex) = 0;
    virtual TimecodeEventClient* eventClient() const = 0;
    // Not owned.
    virtual void setEventClient(TimecodeEventClient* client) = 0;

Q_SIGNALS:
    void cueGroupsReset();
    // A removed group or cue stays valid until the event loop runs.
    void cueGroupAdded(tessarine::GuiTimecodeCueGroup* cueGroup);
    void cueGroupRemoved(tessarine::GuiTimecodeCueGroup* cueGroup);
    void cueGroupChanged(tessarine::GuiTimecodeCueGroup* cueGroup);
    void cueAdded(tessarine::GuiTimecodeCue* cue);
    void cueRemoved(tessarine::GuiTimecodeCue* cue);
    void cueChanged(tessarine::GuiTimecodeCue* cue);
    void eventClientChanged();
};

} // namespace tessarine
