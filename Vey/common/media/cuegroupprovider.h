#pragma once
// The mirror of the replica's timecode cue groups: one group object per cue group and one cue
// object per cue, rebuilt when the library is replaced and updated from every batch of
// changes. Each cue's media is resolved to the slot or playlist object and again when that one
// changes or goes; cue times are shown in the timecode format of the show's timecode source
// (or the configured one); the cues that the server reports triggered fire their signals.
#include "common/media/abstractcuegroupprovider.h"

#ifndef Q_MOC_RUN
#include "common/medialibrary/librarymodifications.h"
#include "glimvane/media/media_identifiers.h"
#endif
#include "glimvane/core/refcounted.h"

#include <QtCore/QMap>

#include <map>
#include <vector>

namespace tessarine {

class Cue;
class CueGroup;
class MediaLibrary;
class MediaLibraryApi;
class MediaLibraryProxy;
class SceneObjectProvider;

class VEY_EXPORT CueGroupProvider : public AbstractCueGroupProvider {
    Q_OBJECT
public:
    // The API, the proxy and the scene objects are not owned; the scene objects may be null
    // (then the configured timecode format is never read).
    CueGroupProvider(const MediaLibraryApi* api, Ref<MediaLibrary> library,
                     const MediaLibraryProxy* proxy, const SceneObjectProvider* sceneObjects,
                     QObject* parent = nullptr);
    ~CueGroupProvider() override;

    QList<GuiTimecodeCueGroup*> cueGroups() const override;
    GuiTimecodeCueGroup* findCueGroup(qsizetype cueGroupIndex) const override;
    GuiTimecodeCue* findCue(qsizetype cueGroupIndex, qsizetype cueIndex) const override;
    void restoreCueGroup(qsizetype cueGroupIndex) override;
    TimecodeEventClient* eventClient() const override;
    void setEventClient(TimecodeEventClient* client) override;

    // The frame rate and drop-frame flag in which cue times are shown.
    double frameRate() const { return frameRate_; }
    bool dropFrame() const { return dropFrame_; }

private Q_SLOTS:
    void reload();
    void handleMediaLibraryModifications(const tessarine::LibraryModifications& modifications);
    void handleTimecodeChange(const QString& sourceName);
    void updateTimecodeFormat();
    void handleCueTriggered(qsizetype cueGroupIndex, qsizetype cueIndex);

private:
    void handleCueGroupModifications(const std::vector<CueGroupModification>& modifications);
    void handleCueModifications(const std::vector<CueModification>& modifications);
    GuiTimecodeCueGroup* addNewCueGroup(qsizetype groupIndex, const CueGroup& group);
    GuiTimecodeCue* addNewCue(GuiTimecodeCueGroup& group, qsizetype cueIndex, const Cue& cue);
    void applyProperties(const Cue& source, GuiTimecodeCue& target);
    void applyProperties(const CueGroup& source, GuiTimecodeCueGroup& target);
    void applyCues(const std::map<int, Cue>& sourceCues, GuiTimecodeCueGroup& target);
    void refreshCueMedias(const MediaItemIdentifier& changedMediaId);
    void assignCueMedia(GuiTimecodeCue& cue, const MediaItemIdentifier& mediaId);
    void refreshCueTimecodes();
    void connectSources();

    const SceneObjectProvider* sceneObjects_;
    Ref<MediaLibrary> library_;
    const MediaLibraryProxy* proxy_;
    TimecodeEventClient* eventClient_ = nullptr;
    QMap<qint64, GuiTimecodeCueGroup*> cueGroups_;
    double frameRate_ = 0.0;
    bool dropFrame_ = false;
};

} // namespace tessarine
