#pragma once
// Cue group edits as media library commands on a copy of the replica's group, and the test
// trigger of a cue as a method call on the first player. The replica itself is never changed.
#include "common/media/abstractcuegrouprequester.h"

namespace tessarine {

class AbstractSessionCommand;
class MediaLibrary;

class VEY_EXPORT CueGroupRequester : public AbstractCueGroupRequester {
    Q_OBJECT
public:
    // The library is not owned.
    explicit CueGroupRequester(MediaLibrary* library, QObject* parent = nullptr);

    bool requestAddCueGroup(const QString& name) override;
    bool requestRemoveCueGroup(qint64 group) override;
    bool requestRemoveAllCueGroups() override;
    bool requestAddCue(qint64 group, const QString& label) override;
    bool requestRemoveCue(qint64 group, qint64 cue) override;
    bool requestDuplicateCueGroup(qint64 group) override;
    bool requestDuplicateCue(qint64 group, qint64 cue) override;
    bool requestModifyCueGroup(qint64 group, const CueGroup& replacement) override;
    bool requestTriggerCue(qint64 group, qint64 cue) const override;

private:
    // The group of that number, or null after the warning.
    const CueGroup* findGroup(qint64 group) const;
    qint64 nextGroupNumber() const;
    bool modify(qint64 group, const CueGroup& replacement);

    MediaLibrary* library_;
};

} // namespace tessarine
