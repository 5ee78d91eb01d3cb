/*
 * Puts a picture and an optional text next to each other in a frame with a pointing-hand cursor.
 */
#include "common/widgets/iconlabel.h"

#include "common/widgets/zvlabel.h"

#include <QtWidgets/QHBoxLayout>

namespace tessarine {

IconLabel::IconLabel(QIcon icon, const QString& text, QWidget* parent)
    : IconLabel(icon, QSize(15, 15), text, parent) {}

IconLabel::IconLabel(QIcon icon, QSize size, const QString& text, QWidget* parent)
    : QFrame(parent), layout_(new QHBoxLayout), iconLabel_(new QLabel) {
    iconLabel_->setPixmap(icon.pixmap(size, QIcon::Normal, QIcon::Off));
    // An empty text creates no label at all, so textLabel_ must be checked before use.
    if (!text.isEmpty())
        textLabel_ = new ZvLabel(text);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->addWidget(iconLabel_, 0, Qt::AlignRight);
    if (textLabel_)
        layout_->addWidget(textLabel_, 0, Qt::AlignLeft);
    // Installing the layout makes the frame the parent of both labels, which were created without
    // one.
    setLayout(layout_);
    setCursor(Qt::PointingHandCursor);
}

} // namespace tessarine
