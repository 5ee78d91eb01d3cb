#pragma once
// The on/off value editor: the switch under a class name of its own.
#include "common/widgets/switchbutton.h"

namespace tessarine {

class VEY_EXPORT BoolEdit : public SwitchButton {
    Q_OBJECT
public:
    explicit BoolEdit(QWidget* parent = nullptr);
};

} // namespace tessarine
