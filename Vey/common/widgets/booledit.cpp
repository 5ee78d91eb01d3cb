/*
 * Hands its parent to SwitchButton, which supplies all the behaviour.
 */
#include "common/widgets/booledit.h"

namespace tessarine {

BoolEdit::BoolEdit(QWidget* parent) : SwitchButton(parent) {}

} // namespace tessarine
