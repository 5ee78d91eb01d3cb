#pragma once
// A drag whose blocking exec runs on the next turn of the event loop, so that the mouse
// handler that prepares it returns first. Qt deletes the drag once exec has run; when its
// parent goes first, the pending drag goes with it and never starts.
#include "common/vey_export.h"

#include <QtGui/QDrag>

namespace tessarine {

class VEY_EXPORT ZvDrag : public QDrag {
    Q_OBJECT
public:
    explicit ZvDrag(QObject* dragSource);

    // Return at once; the drop result is not reported.
    void startDrag(Qt::DropActions supportedActions);
    void startDrag(Qt::DropActions supportedActions, Qt::DropAction defaultAction);
};

} // namespace tessarine
