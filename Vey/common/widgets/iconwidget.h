#pragma once
// A passive label that shows one icon of the application's resources at a chosen size,
// optionally painted in one solid colour.
#include "common/config/configurationoption.h"
#include "common/vey_export.h"
#include "common/widgets/fontsize.h"

#include <QtCore/QMap>
#include <QtCore/QSize>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtWidgets/QLabel>

#include <optional>

namespace tessarine {

// 0: 12 x 12 pixels, 1: 24 x 24 pixels.
enum IconSize { IconSize12 = 0, IconSize24 = 1 };

class VEY_EXPORT IconWidget : public QLabel {
    Q_OBJECT
public:
    // The icon is ":/icons/" followed by the name.
    IconWidget(const QString& name, IconSize size, QWidget* parent = nullptr);
    IconWidget(const QString& name, const QSize& size, QWidget* parent = nullptr);
    // Sized per text size; follows TEXT_SIZE.
    IconWidget(const QString& name, const QMap<FontSize, QSize>& sizes, QWidget* parent = nullptr);

    void resetIcon();
    // Both take effect at the next resetIcon().
    void setIconSize(const QSize& size);
    void setIconSize(FontSize size);

    std::optional<QColor> color() const;
    void setColor(QColor color);

private Q_SLOTS:
    void onStyleChange(tessarine::ConfigurationOption opt, QVariant value);

private:
    QSize iconSize_;
    std::optional<QColor> color_;
    QMap<FontSize, QSize> sizes_;
    QIcon icon_;
};

} // namespace tessarine
