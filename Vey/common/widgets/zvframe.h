#pragma once
// The frame that the application's view panels derive from: it grows in both directions,
// accepts drops (subclasses handle them) and gives the style sheet one class to select.
#include "common/vey_export.h"

#include <QtWidgets/QFrame>

namespace tessarine {

class VEY_EXPORT ZvFrame : public QFrame {
    Q_OBJECT
public:
    explicit ZvFrame(QWidget* parent = nullptr);
};

} // namespace tessarine
