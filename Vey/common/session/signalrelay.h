#pragma once
// A switchboard between views that do not know each other: one asks for a media item to be
// played directly or for the navigation bar to show a tab, and whichever views listen act.
#include "common/vey_export.h"

#include <QtCore/QModelIndex>
#include <QtCore/QObject>

namespace tessarine {

class VEY_EXPORT SignalRelay : public QObject {
    Q_OBJECT
public:
    explicit SignalRelay(QObject* parent = nullptr);

public Q_SLOTS:
    void handleDirectPlay(const QModelIndex& index);
    void handleSetNavBar(const uint& navBarIndex);

Q_SIGNALS:
    void directPlay(QModelIndex index);
    void setNavBar(uint navBarIndex);
};

} // namespace tessarine
