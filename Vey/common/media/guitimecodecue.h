#pragma once
// One timecode cue of a cue group as the timecode views see it: its time, shown in the
// timecode format of the show, what it does (play a slot or a playlist, or stop) and the
// server's trigger state. Owned by its group.
#include "common/vey_export.h"

#ifndef Q_MOC_RUN
#include "glimvane/media/media_identifiers.h"
#endif
#include "glimvane/timecode/timecode.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>

Q_MOC_INCLUDE("common/media/guitimecodecuegroup.h")

namespace tessarine {

class Cue;
class GuiMediaSlot;
class GuiPlaylist;
class GuiTimecodeCueGroup;
enum class CueAction : int32_t;
enum class CueTriggerState : int32_t;
enum class TransitionType : int32_t;

class VEY_EXPORT GuiTimecodeCue : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged FINAL)
    Q_PROPERTY(qsizetype index READ index CONSTANT FINAL)
    Q_PROPERTY(bool isActive READ isActive WRITE setIsActive NOTIFY isActiveChanged FINAL)
    Q_PROPERTY(TriggeredState triggeredState READ triggeredState NOTIFY triggeredStateChanged FINAL)
    Q_PROPERTY(CueStatus status READ status NOTIFY statusChanged FINAL)
    Q_PROPERTY(CueAction action READ action WRITE setAction NOTIFY actionChanged FINAL)
    Q_PROPERTY(QUrl mediaUrl READ mediaUrl NOTIFY mediaUrlChanged FINAL)
    Q_PROPERTY(QString mediaLabel READ mediaLabel NOTIFY mediaLabelChanged FINAL)
    Q_PROPERTY(QString timecodeString READ timecodeString WRITE setTimecodeString NOTIFY
                   timecodeStringChanged FINAL)
    Q_PROPERTY(bool isTimecodeSet READ isTimecodeSet NOTIFY isTimecodeSetChanged FINAL)
    Q_PROPERTY(bool isActionValid READ isActionValid NOTIFY isActionValidChanged FINAL)
    Q_PROPERTY(const tessarine::GuiTimecodeCueGroup* group READ group CONSTANT FINAL)
    Q_PROPERTY(TransitionType transitionType READ transitionType WRITE setTransitionType NOTIFY
                   transitionTypeChanged FINAL)
    Q_PROPERTY(double transitionDuration READ transitionDuration WRITE setTransitionDuration NOTIFY
                   transitionDurationChanged FINAL)
public:
    // The numbers are those of the library's enumerations.
    enum CueStatus { Normal = 0, InvalidStatus = 1 };
    Q_ENUM(CueStatus)
    enum CueAction { None = 0, Play = 1, Stop = 2 };
    Q_ENUM(CueAction)
    enum TransitionType { Crossfade = 0, DipToColor = 1, DirectCut = 2 };
    Q_ENUM(TransitionType)
    enum TriggeredState { UnknownTriggeredState = 0, Waiting = 1, Triggered = 2 };
    Q_ENUM(TriggeredState)

    static tessarine::CueAction toSdkType(CueAction action);
    static tessarine::TransitionType toSdkType(TransitionType type);
    static tessarine::CueTriggerState toSdkType(TriggeredState state);
    static CueAction fromSdk(tessarine::CueAction action);
    static TransitionType fromSdk(tessarine::TransitionType type);
    static TriggeredState fromSdk(tessarine::CueTriggerState state);

    // The group is parent and owner.
    GuiTimecodeCue(qint64 index, GuiTimecodeCueGroup* group);
    ~GuiTimecodeCue() override;

    qsizetype index() const { return index_; }
    const GuiTimecodeCueGroup* group() const { return group_; }
    QString label() const { return label_; }
    void setLabel(const QString& label);
    bool isActive() const { return isActive_; }
    void setIsActive(bool active);
    TriggeredState triggeredState() const { return triggeredState_; }
    void setTriggeredState(TriggeredState state);
    TransitionType transitionType() const { return transitionType_; }
    void setTransitionType(const TransitionType& type);
    double transitionDuration() const { return transitionDuration_; }
    void setTransitionDuration(double seconds);
    CueAction action() const { return action_; }
    void setAction(const CueAction& action);

    MediaItemIdentifier mediaId() const { return mediaId_; }
    // A new identifier drops the resolved slot and playlist.
    void setMediaId(const MediaItemIdentifier& id);
    std::shared_ptr<GuiMediaSlot> getSlot() const { return slot_; }
    void setSlot(std::shared_ptr<GuiMediaSlot> slot);
    std::shared_ptr<const GuiPlaylist> getPlaylist() const { return playlist_; }
    void setPlaylist(std::shared_ptr<const GuiPlaylist> playlist);

    QUrl mediaUrl() const;
    QString mediaLabel() const;
    bool isActionValid() const;
    CueStatus status() const;

    bool isTimecodeSet() const { return timecodeSet_; }
    void setIsTimecodeSet(bool isSet);
    double getTimecodeSeconds() const { return seconds_; }
    // {0, 0, false} without a time.
    Timecode getTimecode() const;
    // True when anything changed.
    bool setTimecode(double seconds, double frameRate, bool dropFrame, bool isSet);
    QString timecodeString() const;
    // A text with milliseconds switches the cue to rate 1000; a placeholder or an unreadable
    // text clears the time.
    void setTimecodeString(const QString& text);

    static Cue toSdkType(const GuiTimecodeCue& cue);

Q_SIGNALS:
    // Emitted by the cue group provider when the server reports the cue triggered.
    void triggered();
    void labelChanged();
    void statusChanged();
    // The time in seconds changed.
    void timecodeChanged();
    void timecodeStringChanged();
    void isActiveChanged();
    void triggeredStateChanged();
    void mediaUrlChanged();
    void mediaLabelChanged();
    void actionChanged();
    void transitionTypeChanged();
    void transitionDurationChanged();
    void isTimecodeSetChanged();
    void isActionValidChanged();

private:
    bool hasValidSlot() const;
    void emitMediaResolved();

    GuiTimecodeCueGroup* const group_;
    const qint64 index_;
    double seconds_ = 0.0;
    double frameRate_ = 0.0;
    bool dropFrame_ = false;
    bool timecodeSet_ = false;
    QString label_;
    bool isActive_ = false;
    TriggeredState triggeredState_ = UnknownTriggeredState;
    MediaItemIdentifier mediaId_;
    CueAction action_ = None;
    TransitionType transitionType_ = Crossfade;
    double transitionDuration_ = 0.0;
    std::shared_ptr<GuiMediaSlot> slot_;
    std::shared_ptr<const GuiPlaylist> playlist_;
};

} // namespace tessarine
