#pragma once
// The free-text field: a ZvEdit that also reports a focus loss before the field handles it
// (focusLost), so that the order on leaving is focusLost, editingFinished, focusOut.
#include "common/widgets/zvedit.h"

namespace tessarine {

class VEY_EXPORT StringEdit : public ZvEdit {
    Q_OBJECT
public:
    explicit StringEdit(QWidget* parent = nullptr);

Q_SIGNALS:
    void focusLost();

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace tessarine
