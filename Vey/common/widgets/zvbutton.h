#pragma once
// The base of the icon-and-text buttons: a push button whose icon is rendered from icon files
// and tinted per icon mode, whose icon size and fixed size follow the text size, and which
// tells the style sheet its text size ("fontsize") and whether keyboard focus reached it
// ("keyboardfocus").
#include "common/config/configurationoption.h"
#include "common/vey_export.h"
#include "common/widgets/fontsize.h"

#include <QtCore/QVariant>
#include <QtCore/qcontainerfwd.h>
#include <QtGui/QIcon>
#include <QtWidgets/QPushButton>

#include <memory>
#include <utility>

namespace tessarine {

class ZvButtonPrivate;

class VEY_EXPORT ZvButton : public QPushButton {
    Q_OBJECT
public:
    ZvButton(const QString& icon, const QString& text, QWidget* parent);
    ZvButton(const QString& icon, QWidget* parent);
    explicit ZvButton(QWidget* parent = nullptr);
    ~ZvButton() override;

    // offIcon is the unchecked look; empty, the icon serves both states.
    void setDefaultIcon(const QString& icon, const QString& offIcon);
    void setDisabledIcon(const QString& onIcon, const QString& offIcon);
    void setFocusIcon(const QString& onIcon, const QString& offIcon);
    void setToggleIcons(const QString& onIcon, const QString& offIcon, bool alsoForFocus);

    void setDefaultColor(const QColor& color);
    void setFocusColor(const QColor& color);
    void setDisabledColor(const QColor& color);

    void setIconSizes(const QMap<FontSize, QSize>& sizes);
    void setIconSizes(const QSize& size);
    void setFixedSizes(const QMap<FontSize, QSize>& sizes);
    void setFixedSizes(const QSize& size);

    FontSize fontSize() const;
    // The icon size stored for a text size; invalid when none is.
    QSize storedIconSize(FontSize size) const;
    QSize storedFixedSize(FontSize size) const;

protected:
    void init();
    void updateSizes();
    void updateIconSize();
    void updateButtonSize();
    void updateTextSize();
    // The icon size and the scale it is drawn at: a stored size at 1.0, else the icon's own
    // size scaled by the text size.
    std::pair<QSize, double> getIconSizeAndScale() const;
    void updateIconVariant(QIcon::Mode mode);
    QPixmap generateIconVariant(const QString& path, QIcon::Mode mode, const QSize& size,
                                double scale, double devicePixelRatio) const;
    // The icon built from the icon files, as handed to setIcon.
    const QIcon& composedIcon() const;

    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private Q_SLOTS:
    void onStyleChange(tessarine::ConfigurationOption opt, const QVariant& value);

private:
    std::unique_ptr<ZvButtonPrivate> const d;
};

} // namespace tessarine
