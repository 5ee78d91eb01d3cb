#include "common/widgets/zvdrag.h"

#include <QtCore/QTimer>

namespace tessarine {

ZvDrag::ZvDrag(QObject* dragSource) : QDrag(dragSource) {}

void ZvDrag::startDrag(Qt::DropActions supportedActions) {
    // The drag is the timer's context: deleting it (or its parent) cancels the pending exec.
    QTimer::singleShot(0, this, [this, supportedActions] {
        exec(supportedActions);
        deleteLater();
    });
}

void ZvDrag::startDrag(Qt::DropActions supportedActions, Qt::DropAction defaultAction) {
    QTimer::singleShot(0, this, [this, supportedActions, defaultAction] {
        exec(supportedActions, defaultAction);
        deleteLater();
    });
}

} // namespace tessarine
