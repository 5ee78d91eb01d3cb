#pragma once
// The one way the timecode cue views find, create, change, remove and trigger cue groups and
// cues; cue groups and cues are named by their numbers in the media library.
#include "common/vey_export.h"

#include <QtCore/QObject>
#include <QtCore/QString>

Q_MOC_INCLUDE("common/media/guitimecodecue.h")
Q_MOC_INCLUDE("common/media/guitimecodecuegroup.h")

namespace tessarine {

class AbstractCueGroupProvider;
class GuiTimecodeCue;
class GuiTimecodeCueGroup;

class VEY_EXPORT AbstractTimecodeCueGroupManager : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AbstractTimecodeCueGroupManager() override;

    virtual AbstractCueGroupProvider* provider() const = 0;
    Q_INVOKABLE virtual tessarine::GuiTimecodeCueGroup* findCueGroup(qsizetype cueGroupIndex) = 0;
    Q_INVOKABLE virtual tessarine::GuiTimecodeCue* findCue(qsizetype cueGroupIndex,
                                                           qsizetype cueIndex) = 0;

public Q_SLOTS:
    virtual void createNewCueGroup(QString name) = 0;
    virtual void removeCueGroup(const tessarine::GuiTimecodeCueGroup* cueGroup) = 0;
    virtual void removeCueGroup(qsizetype cueGroupIndex) = 0;
    virtual void modifyCueGroup(const tessarine::GuiTimecodeCueGroup* cueGroup) = 0;
    virtual void createNewCue(qsizetype cueGroupIndex, QString cueName) = 0;
    virtual void removeCue(qsizetype cueGroupIndex, qsizetype cueIndex) = 0;
    virtual void removeCue(const tessarine::GuiTimecodeCue* cue) = 0;
    virtual void triggerCue(qsizetype cueGroupIndex, qsizetype cueIndex) const = 0;
    virtual void duplicateCueGroup(qsizetype cueGroupIndex) = 0;
    virtual void duplicateCue(qsizetype cueGroupIndex, qsizetype cueIndex) = 0;
    virtual void removeAllCueGroups() = 0;
};

} // namespace tessarine
