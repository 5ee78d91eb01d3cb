#include "common/player/endpointtimecodes.h"

#include "common/player/timecodedisplay.h"
#include "common/widgets/zvlabel.h"

#include <QtWidgets/QGridLayout>

namespace tessarine {

EndpointTimecodes::EndpointTimecodes(QWidget* parent) : ZvFrame(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // "In:" and "Out:" above their digits: the row then needs only the two times' width.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setVerticalSpacing(0);
    // Two times at their closest stay a blank of their font apart.
    layout->setHorizontalSpacing(12);
    inpoint_ = new TimecodeDisplay(this);
    outpoint_ = new TimecodeDisplay(this);
    layout->addWidget(new ZvLabel(tr("In:"), this), 0, 0);
    layout->addWidget(inpoint_, 1, 0);
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    layout->addWidget(new ZvLabel(tr("Out:"), this), 0, 2);
    layout->addWidget(outpoint_, 1, 2);
}

void EndpointTimecodes::setObjectNames(const QString& name) {
    setObjectName(name);
    inpoint_->setObjectName(name + QLatin1String("-Inpoint"));
    outpoint_->setObjectName(name + QLatin1String("-Outpoint"));
}

} // namespace tessarine
