#pragma once
// One row per timecode cue group of the mirror, in group number order, with the name, the
// active switch and the folded state writable. A written name or switch is sent as a change
// of the group; the folded state stays with the view (the manager remembers it).
#include "common/media/guitimecodecuegroup.h"
#include "common/timecode/abstracttimecodelistmodel.h"

namespace tessarine {

class VEY_EXPORT TimecodeCueGroupModel : public AbstractTimecodeListModel<GuiTimecodeCueGroup> {
    Q_OBJECT
public:
    enum TimecodeCueGroupRoles {
        IndexRole = Qt::UserRole + 1,
        NameRole,
        IsActiveRole,
        IsCollapsedRole,
        RoleCount
    };
    Q_ENUM(TimecodeCueGroupRoles)

    explicit TimecodeCueGroupModel(AbstractTimecodeCueGroupManager* manager = nullptr,
                                   QObject* parent = nullptr);
    ~TimecodeCueGroupModel() override;

    QHash<int, QByteArray> roleNames() const override;

protected:
    void observeManager(AbstractTimecodeCueGroupManager* manager) override;
    void observeItem(GuiTimecodeCueGroup* item) override;
    qint64 getItemIndex(const GuiTimecodeCueGroup* item) const override;
    QList<GuiTimecodeCueGroup*> getItems() const override;
    QVariant getRoleValue(const GuiTimecodeCueGroup* item, int role) const override;
    bool setRoleValue(GuiTimecodeCueGroup* item, int role, const QVariant& value) override;
    void requestModification(GuiTimecodeCueGroup* item) override;
    bool sendsRole(int role) const override;
};

} // namespace tessarine
