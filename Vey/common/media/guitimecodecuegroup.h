#pragma once
// One timecode cue group of the media library as the timecode views see it: a named,
// switchable set of cues by cue number. The group owns its cue objects.
#include "common/vey_export.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>

Q_MOC_INCLUDE("common/media/guitimecodecue.h")

namespace tessarine {

class CueGroup;
class GuiTimecodeCue;

class VEY_EXPORT GuiTimecodeCueGroup : public QObject {
    Q_OBJECT
    Q_PROPERTY(qsizetype index READ index CONSTANT FINAL)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged FINAL)
    Q_PROPERTY(bool isActive READ isActive WRITE setIsActive NOTIFY isActiveChanged FINAL)
    Q_PROPERTY(QList<tessarine::GuiTimecodeCue*> cues READ cues NOTIFY cuesChanged FINAL)
    Q_PROPERTY(
        bool isCollapsed READ isCollapsed WRITE setIsCollapsed NOTIFY isCollapsedChanged FINAL)
public:
    explicit GuiTimecodeCueGroup(qint64 index, QObject* parent = nullptr);
    ~GuiTimecodeCueGroup() override;

    qsizetype index() const { return index_; }
    QString name() const { return name_; }
    void setName(const QString& name);
    bool isActive() const { return isActive_; }
    void setIsActive(bool active);
    bool isCollapsed() const { return isCollapsed_; }
    void setIsCollapsed(bool collapsed);

    // In ascending cue number.
    QList<GuiTimecodeCue*> cues() const;
    Q_INVOKABLE tessarine::GuiTimecodeCue* findCue(qsizetype cueIndex) const;

    // A cue already under that number is taken out first: it gets cueRemoved and is deleted
    // once the event loop runs, after QML has let go of it.
    GuiTimecodeCue* createCue(qint64 cueIndex);
    // By the cue's number alone; false when the group holds none under it.
    bool removeCue(GuiTimecodeCue* cue);

    // Name, active flag and cues; the folded state is the view's own.
    static CueGroup toSdkType(const GuiTimecodeCueGroup& group);

Q_SIGNALS:
    void nameChanged();
    void isActiveChanged();
    void isCollapsedChanged();
    void cuesChanged();
    void cueAdded(tessarine::GuiTimecodeCue* cue);
    void cueRemoved(tessarine::GuiTimecodeCue* cue);
    // Emitted by the cue group provider when the server reports the cue triggered.
    void cueTriggered(qsizetype cueIndex);

private:
    void takeOut(GuiTimecodeCue* cue);

    const qint64 index_;
    QString name_;
    bool isActive_ = false;
    QMap<qint64, GuiTimecodeCue*> cues_;
    bool isCollapsed_ = false;
};

} // namespace tessarine
