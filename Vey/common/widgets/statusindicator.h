#pragma once
// A small round indicator (at most 10 x 10 pixels). For now it always shows "on": its setters
// change nothing, and nothing uses it yet.
#include "common/vey_export.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>

namespace tessarine {

class VEY_EXPORT StatusIndicator : public QLabel {
    Q_OBJECT
public:
    explicit StatusIndicator(QWidget* parent = nullptr);

    bool isEnabled() const;
    void setEnabled();
    void setDisabled();
    void toggle();

protected:
    // Keeps presses from reaching the parent.
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPixmap onImage_;
    QPixmap offImage_;
    bool enabled_ = true;
};

} // namespace tessarine
