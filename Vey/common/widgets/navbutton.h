#pragma once
// The tab button of navigation bars: it draws an accent underline while its dynamic property
// "selected" reads "true".
#include "common/vey_export.h"
#include "common/widgets/zvbutton.h"

namespace tessarine {

class VEY_EXPORT NavButton : public ZvButton {
    Q_OBJECT
    Q_PROPERTY(bool isSelected READ isSelected)
public:
    NavButton(const QString& icon, const QString& text, QWidget* parent);
    NavButton(const QString& icon, QWidget* parent);
    explicit NavButton(QWidget* parent = nullptr);

    // Repaints on every click, so a bar that changes "selected" in its click handler shows it.
    void init();
    bool isSelected() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tessarine
