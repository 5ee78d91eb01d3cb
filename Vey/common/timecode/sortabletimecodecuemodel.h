#pragma once
// The cues of one timecode cue group in start order: cues with a start time first, earlier
// before later, then by cue number; follows every change of a start time.
#include "common/vey_export.h"

#include <QtCore/QSortFilterProxyModel>

Q_MOC_INCLUDE("common/timecode/abstracttimecodecuegroupmanager.h")

namespace tessarine {

class AbstractTimecodeCueGroupManager;
class TimecodeCueModel;

class VEY_EXPORT SortableTimecodeCueModel : public QSortFilterProxyModel {
    Q_OBJECT
    Q_PROPERTY(tessarine::AbstractTimecodeCueGroupManager* manager READ manager WRITE setManager
                   NOTIFY managerChanged)
    Q_PROPERTY(qsizetype cueGroupIndex READ cueGroupIndex WRITE setCueGroupIndex NOTIFY
                   cueGroupIndexChanged)
    Q_PROPERTY(qsizetype cueCount READ cueCount NOTIFY cueCountChanged)
public:
    explicit SortableTimecodeCueModel(QObject* parent = nullptr);
    ~SortableTimecodeCueModel() override;

    AbstractTimecodeCueGroupManager* manager() const;
    void setManager(AbstractTimecodeCueGroupManager* manager);
    qsizetype cueGroupIndex() const;
    void setCueGroupIndex(qsizetype index);
    qsizetype cueCount() const;
    TimecodeCueModel* cueModel() const { return cues_; }

Q_SIGNALS:
    void managerChanged();
    void cueGroupIndexChanged();
    void cueCountChanged();

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    TimecodeCueModel* cues_;
};

} // namespace tessarine
