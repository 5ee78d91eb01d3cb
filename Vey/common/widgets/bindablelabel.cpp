/*
 * Passes its parent on to ElidedLabel, from which all behaviour is inherited.
 */
#include "common/widgets/bindablelabel.h"

namespace tessarine {

BindableLabel::BindableLabel(QWidget* parent) : ElidedLabel(parent) {}

} // namespace tessarine
