#include "common/player/endpointtimecodes.h"

#include "common/player/timecodedisplay.h"
#include "common/widgets/foldingrow.h"
#include "common/widgets/zvlabel.h"

#include <QtWidgets/QBoxLayout>

namespace tessarine {

EndpointTimecodes::EndpointTimecodes(QWidget* parent) : ZvFrame(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // "In:" and "Out:" above their digits: the row then needs only the two times' width, and a
    // narrow feed puts the out point below the in point.
    auto* row = new FoldingRow(this);
    // Two times at their closest stay a blank of their font apart.
    row->setSpacing(12, 2);
    inpoint_ = new TimecodeDisplay();
    outpoint_ = new TimecodeDisplay();
    const auto column = [row](const QString& caption, TimecodeDisplay* digits) {
        auto* point = new QWidget(row);
        auto* stack = new QVBoxLayout(point);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        stack->addWidget(new ZvLabel(caption, point));
        stack->addWidget(digits);
        return point;
    };
    row->addWidget(column(tr("In:"), inpoint_));
    row->addStretch();
    row->addWidget(column(tr("Out:"), outpoint_));
    layout->addWidget(row);
}

void EndpointTimecodes::setObjectNames(const QString& name) {
    setObjectName(name);
    inpoint_->setObjectName(name + QLatin1String("-Inpoint"));
    outpoint_->setObjectName(name + QLatin1String("-Outpoint"));
}

} // namespace tessarine
