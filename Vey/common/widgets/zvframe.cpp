/*
 * Sets the size policy and drop acceptance once, at construction.
 */
#include "common/widgets/zvframe.h"

namespace tessarine {

ZvFrame::ZvFrame(QWidget* parent) : QFrame(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAcceptDrops(true);
}

} // namespace tessarine
