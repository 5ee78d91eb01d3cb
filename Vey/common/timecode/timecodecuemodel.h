#pragma once
// One row per cue of one timecode cue group of the mirror, in cue number order; label, active
// switch, action, media, start time and transition are writable, and every accepted write is
// sent as a change of the whole group.
#include "common/media/guitimecodecue.h"
#include "common/media/guitimecodecuegroup.h"
#include "common/timecode/abstracttimecodelistmodel.h"

namespace tessarine {

class VEY_EXPORT TimecodeCueModel : public AbstractTimecodeListModel<GuiTimecodeCue> {
    Q_OBJECT
    Q_PROPERTY(qsizetype cueGroupIndex READ cueGroupIndex WRITE setCueGroupIndex NOTIFY
                   cueGroupIndexChanged)
    Q_PROPERTY(qsizetype cueCount READ cueCount NOTIFY cueCountChanged)
public:
    enum TimecodeCueRoles {
        IndexRole = Qt::UserRole + 1,
        LabelRole,
        IsActiveRole,
        TriggeredStateRole,
        StatusRole,
        ActionRole,
        MediaUrlRole,
        MediaLabelRole,
        TimecodeStringRole,
        IsTimecodeSetRole,
        IsActionValidRole,
        TransitionTypeRole,
        TransitionDurationRole,
        GroupRole,
        RoleCount
    };
    Q_ENUM(TimecodeCueRoles)

    explicit TimecodeCueModel(AbstractTimecodeCueGroupManager* manager = nullptr,
                              QObject* parent = nullptr);
    ~TimecodeCueModel() override;

    QHash<int, QByteArray> roleNames() const override;

    qsizetype cueGroupIndex() const { return cueGroupIndex_; }
    void setCueGroupIndex(qsizetype index);
    qsizetype cueCount() const { return rowCount(); }
    // The listed group, or null.
    GuiTimecodeCueGroup* cueGroup() const;

Q_SIGNALS:
    void cueGroupIndexChanged();
    void cueCountChanged();

public Q_SLOTS:
    void handleCueGroupChange(const tessarine::GuiTimecodeCueGroup* cueGroup);

protected Q_SLOTS:
    void reload() override;

protected:
    void observeManager(AbstractTimecodeCueGroupManager* manager) override;
    void observeItem(GuiTimecodeCue* item) override;
    qint64 getItemIndex(const GuiTimecodeCue* item) const override;
    QList<GuiTimecodeCue*> getItems() const override;
    QVariant getRoleValue(const GuiTimecodeCue* item, int role) const override;
    bool setRoleValue(GuiTimecodeCue* item, int role, const QVariant& value) override;
    void requestModification(GuiTimecodeCue* item) override;

private:
    bool isListed(const GuiTimecodeCue* cue) const;

    qsizetype cueGroupIndex_ = -1;
};

} // namespace tessarine
