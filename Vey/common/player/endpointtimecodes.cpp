#include "common/player/endpointtimecodes.h"

#include "common/player/timecodedisplay.h"
#include "common/widgets/zvlabel.h"

#include <QtWidgets/QHBoxLayout>

namespace tessarine {

EndpointTimecodes::EndpointTimecodes(QWidget* parent) : ZvFrame(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    inpoint_ = new TimecodeDisplay(this);
    outpoint_ = new TimecodeDisplay(this);
    layout->addWidget(new ZvLabel(tr("In:"), this));
    layout->addWidget(inpoint_);
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addWidget(new ZvLabel(tr("Out:"), this));
    layout->addWidget(outpoint_);
}

void EndpointTimecodes::setObjectNames(const QString& name) {
    setObjectName(name);
    inpoint_->setObjectName(name + QLatin1String("-Inpoint"));
    outpoint_->setObjectName(name + QLatin1String("-Outpoint"));
}

} // namespace tessarine
