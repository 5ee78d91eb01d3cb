#pragma once
// The timecode views' way to change the cue groups: each request becomes an undoable command
// for the server; the change comes back through the cue group provider.
#include "common/vey_export.h"

#include <QtCore/QObject>
#include <QtCore/QString>

namespace tessarine {

class CueGroup;

class VEY_EXPORT AbstractCueGroupRequester : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AbstractCueGroupRequester() override;

    // True when a command went to the session.
    virtual bool requestAddCueGroup(const QString& name) = 0;
    virtual bool requestRemoveCueGroup(qint64 group) = 0;
    virtual bool requestRemoveAllCueGroups() = 0;
    virtual bool requestAddCue(qint64 group, const QString& label) = 0;
    virtual bool requestRemoveCue(qint64 group, qint64 cue) = 0;
    virtual bool requestDuplicateCueGroup(qint64 group) = 0;
    virtual bool requestDuplicateCue(qint64 group, qint64 cue) = 0;
    virtual bool requestModifyCueGroup(qint64 group, const CueGroup& replacement) = 0;
    // Fires the cue on the first player now, whatever the timecode.
    virtual bool requestTriggerCue(qint64 group, qint64 cue) const = 0;

Q_SIGNALS:
    // The server refused a change of that group sent by requestModifyCueGroup, requestAddCue,
    // requestRemoveCue or requestDuplicateCue.
    void cueGroupModificationRefused(qint64 group);
};

} // namespace tessarine
