#pragma once
// An elided label under a type name of its own, for labels whose text a model or mapper
// writes through the "text" property.
#include "common/widgets/elidedlabel.h"

namespace tessarine {

class VEY_EXPORT BindableLabel : public ElidedLabel {
    Q_OBJECT
public:
    explicit BindableLabel(QWidget* parent = nullptr);
};

} // namespace tessarine
