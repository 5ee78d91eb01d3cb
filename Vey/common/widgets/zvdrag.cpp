#include "common/widgets/zvdrag.h"

#include <QtCore/QTimer>

namespace tessarine {

ZvDrag::ZvDrag(QObject* dragSource) : QDrag(dragSource) {}

// The drag is the timer's context: deleting it (or its parent, the view) before the loop turns
// cancels the pending exec. Qt's drag manager deletes the drag once exec has run.
void ZvDrag::startDrag(Qt::DropActions supportedActions) {
    QTimer::singleShot(0, this, [this, supportedActions] { exec(supportedActions); });
}

void ZvDrag::startDrag(Qt::DropActions supportedActions, Qt::DropAction defaultAction) {
    QTimer::singleShot(0, this,
                       [this, supportedActions, defaultAction] { exec(supportedActions, defaultAction); });
}

} // namespace tessarine
