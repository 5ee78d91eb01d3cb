#pragma once
// Whether the server's scene is there to act on: from the first scene of a connection until the
// link ends. The player page's widgets follow it so that, without a server, they show no stale
// feed and offer no control that could do nothing. Without a session (widgets on their own)
// the link counts as up.
#include "common/vey_export.h"

#include <QtCore/QObject>

namespace tessarine {

class VEY_EXPORT ServerLinkState : public QObject {
    Q_OBJECT
public:
    explicit ServerLinkState(QObject* parent = nullptr);

    bool isLinked() const { return linked_; }

Q_SIGNALS:
    void linkedChanged(bool linked);

private:
    void setLinked(bool linked);

    bool linked_ = true;
};

} // namespace tessarine
