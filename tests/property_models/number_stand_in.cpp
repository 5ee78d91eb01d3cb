/*
 * Stores the value before signalling, so a slot that reads it back gets the new one.
 */
#include "property_models/number_stand_in.h"

namespace tessarine::test {

void NumberStandIn::setValue(const QVariant& value) {
    value_ = value;
    Q_EMIT valueChanged();
}

} // namespace tessarine::test
