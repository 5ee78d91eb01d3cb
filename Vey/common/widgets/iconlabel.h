#pragma once
// A small frame showing an icon, optionally followed by a text.
#include "common/vey_export.h"

#include <QtGui/QIcon>
#include <QtWidgets/QFrame>

class QHBoxLayout;
class QLabel;

namespace tessarine {

class ZvLabel;

class VEY_EXPORT IconLabel : public QFrame {
    Q_OBJECT
public:
    // The icon at 15 x 15 pixels.
    IconLabel(QIcon icon, const QString& text, QWidget* parent = nullptr);
    IconLabel(QIcon icon, QSize size, const QString& text, QWidget* parent = nullptr);

private:
    QHBoxLayout* layout_;
    QLabel* iconLabel_;
    ZvLabel* textLabel_ = nullptr;
};

} // namespace tessarine
