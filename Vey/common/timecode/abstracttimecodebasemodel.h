#pragma once
// The binding of the timecode cue models to a cue group manager: setting a manager drops every
// connection made for the previous one and rebuilds the rows.
#include "common/vey_export.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QPointer>

Q_MOC_INCLUDE("common/timecode/abstracttimecodecuegroupmanager.h")

namespace tessarine {

class AbstractTimecodeCueGroupManager;

class VEY_EXPORT AbstractTimecodeBaseModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(tessarine::AbstractTimecodeCueGroupManager* manager READ manager WRITE setManager
                   NOTIFY managerChanged)
public:
    explicit AbstractTimecodeBaseModel(QObject* parent = nullptr);
    ~AbstractTimecodeBaseModel() override;

    virtual AbstractTimecodeCueGroupManager* manager() const;
    virtual void setManager(AbstractTimecodeCueGroupManager* manager);
    virtual void reload() = 0;

Q_SIGNALS:
    void managerChanged();

protected:
    // Connections for the manager (to it and to its provider) take managerContext() as their
    // context, so that a change of manager ends them all.
    virtual void observeManager(AbstractTimecodeCueGroupManager* manager);
    QObject* managerContext() const { return managerContext_; }

private:
    QPointer<AbstractTimecodeCueGroupManager> manager_;
    QObject* managerContext_ = nullptr;
};

} // namespace tessarine
