#pragma once
// The text button of the widget views. It sizes itself from its caption, its icon and a
// per-text-size table of extra width and height, so that it keeps its proportions at every
// text size; the table takes effect each time the button is shown.
#include "common/vey_export.h"
#include "common/widgets/zvbutton.h"

#include <QtCore/QMap>
#include <QtCore/QSize>

namespace tessarine {

class VEY_EXPORT PushButton : public ZvButton {
    Q_OBJECT
public:
    PushButton(const QString& icon, const QString& text, QWidget* parent);
    PushButton(const QString& icon, QWidget* parent);
    explicit PushButton(QWidget* parent = nullptr);

    // Per text size: the width added to caption and icon, and the button's height.
    void setDimensions(const QMap<FontSize, QSize>& dimensions);

    // The caption's width at each text size, extrapolated from the width at the current one.
    QMap<FontSize, int> getTextWidths() const;
    // The stored icon width plus 4 per text size, or 0 where no icon size is stored.
    QMap<FontSize, int> getIconWidths() const;
    int getIconWidth(FontSize size) const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyDimensions();
    // What the style puts around the caption and icon: border and padding of the style sheet.
    int styleFrameWidth() const;

    QMap<FontSize, QSize> dimensions_;
    bool applyingDimensions_ = false;
    bool reapplyQueued_ = false;
};

} // namespace tessarine
