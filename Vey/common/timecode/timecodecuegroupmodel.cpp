/*
 * Shows the provider's cue groups as list rows and takes edits back. Rows come from getItems(),
 * and the provider's added and removed signals keep them current, while each group's own signals
 * refresh single roles. A write goes through setRoleValue() into the mirror group and through
 * requestModification() to the manager, which sends the whole group. The folded flag is the
 * exception, as sendsRole() marks it as not to be sent.
 */
#include "common/timecode/timecodecuegroupmodel.h"

#include "common/media/abstractcuegroupprovider.h"
#include "common/media/guitimecodecuegroup.h"
#include "common/timecode/abstracttimecodecuegroupmanager.h"

namespace tessarine {

// setManager is called in this body because virtual calls made while the base is still being built
// would not reach the overrides of this class.
TimecodeCueGroupModel::TimecodeCueGroupModel(AbstractTimecodeCueGroupManager* manager,
                                             QObject* parent)
    : AbstractTimecodeListModel(parent) {
    setManager(manager);
}

TimecodeCueGroupModel::~TimecodeCueGroupModel() = default;

QHash<int, QByteArray> TimecodeCueGroupModel::roleNames() const {
    return {{IndexRole, "groupIndex"},
            {NameRole, "name"},
            {IsActiveRole, "isActive"},
            {IsCollapsedRole, "isCollapsed"}};
}

// The connections use managerContext() as their context, so they end with that object and not only
// with the model.
void TimecodeCueGroupModel::observeManager(AbstractTimecodeCueGroupManager* manager) {
    AbstractTimecodeBaseModel::observeManager(manager);
    AbstractCueGroupProvider* provider = manager->provider();
    if (!provider)
        return;
    connect(provider, &AbstractCueGroupProvider::cueGroupAdded, managerContext(),
            [this](GuiTimecodeCueGroup* group) { handleItemAddedToProvider(group); });
    connect(provider, &AbstractCueGroupProvider::cueGroupRemoved, managerContext(),
            [this](GuiTimecodeCueGroup* group) { handleItemRemovedFromProvider(group); });
}

// Ties each change signal to the one role it affects, so a view refreshes that value and not the
// whole row. The captured item is also the sender, so the lambda cannot outlive it.
void TimecodeCueGroupModel::observeItem(GuiTimecodeCueGroup* item) {
    connect(item, &GuiTimecodeCueGroup::nameChanged, this,
            [this, item] { handleDataChange(item, NameRole); });
    connect(item, &GuiTimecodeCueGroup::isActiveChanged, this,
            [this, item] { handleDataChange(item, IsActiveRole); });
    connect(item, &GuiTimecodeCueGroup::isCollapsedChanged, this,
            [this, item] { handleDataChange(item, IsCollapsedRole); });
}

qint64 TimecodeCueGroupModel::getItemIndex(const GuiTimecodeCueGroup* item) const {
    return item ? item->index() : -1;
}

QList<GuiTimecodeCueGroup*> TimecodeCueGroupModel::getItems() const {
    AbstractCueGroupProvider* provider = manager() ? manager()->provider() : nullptr;
    return provider ? provider->cueGroups() : QList<GuiTimecodeCueGroup*>();
}

// The item must not be null; unlike getItemIndex, this reads it unchecked.
QVariant TimecodeCueGroupModel::getRoleValue(const GuiTimecodeCueGroup* item, int role) const {
    switch (role) {
    case IndexRole: return QVariant::fromValue(item->index());
    case NameRole: return item->name();
    case IsActiveRole: return item->isActive();
    case IsCollapsedRole: return item->isCollapsed();
    default: qWarning() << "Unhandled role" << role << "on cue group" << item->index(); return {};
    }
}

// Returns true only when the group really changed. Writing the value it already has gives false,
// and so does a role that cannot be written, such as IndexRole.
bool TimecodeCueGroupModel::setRoleValue(GuiTimecodeCueGroup* item, int role,
                                         const QVariant& value) {
    switch (role) {
    case NameRole:
        if (value.toString() == item->name())
            return false;
        item->setName(value.toString());
        return true;
    case IsActiveRole:
        if (value.toBool() == item->isActive())
            return false;
        item->setIsActive(value.toBool());
        return true;
    case IsCollapsedRole:
        if (value.toBool() == item->isCollapsed())
            return false;
        item->setIsCollapsed(value.toBool());
        return true;
    default: return false;
    }
}

void TimecodeCueGroupModel::requestModification(GuiTimecodeCueGroup* item) {
    if (manager())
        manager()->modifyCueGroup(item);
}

// Folding is kept in the configuration by the manager, which hears of it through
// isCollapsedChanged, so it needs no request.
bool TimecodeCueGroupModel::sendsRole(int role) const { return role != IsCollapsedRole; }

} // namespace tessarine

#include "moc_timecodecuegroupmodel.cpp"
