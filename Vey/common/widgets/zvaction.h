#pragma once
// An action whose icon is built from icon files, with a disabled variant that is the same
// picture in one chosen colour.
#include "common/vey_export.h"

#include <QtGui/QAction>
#include <QtGui/QIcon>

namespace tessarine {

class VEY_EXPORT ZvAction : public QAction {
    Q_OBJECT
public:
    explicit ZvAction(QObject* parent = nullptr);
    ZvAction(const QString& text, QObject* parent);
    ZvAction(const QString& iconPath, const QString& text, QObject* parent);

    void setEnabledIcon(const QString& iconPath);
    // Every opaque pixel of the picture takes the colour; transparency is kept.
    void setDisabledIcon(const QString& iconPath, const QColor& color);

private:
    QIcon icon_;
};

} // namespace tessarine
