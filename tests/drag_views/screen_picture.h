#pragma once
// Pictures of shown widgets for the pictures tests: as the X server shows them when the tests run
// under Xvfb, else as the widget renders itself; saved where people can look at them.
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QColor>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

namespace tessarine::test {

inline QImage pictureOf(QWidget& widget) {
    QCoreApplication::processEvents();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QImage shown = widget.screen()->grabWindow(widget.winId()).toImage();
        if (!shown.isNull())
            return shown.convertToFormat(QImage::Format_RGB32);
    }
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline void savePicture(const QImage& image, const QString& name) {
    const QDir dir(QStringLiteral(DRAG_VIEWS_SCREENSHOT_DIR));
    dir.mkpath(QStringLiteral("."));
    image.save(dir.filePath(name + QStringLiteral(".png")));
}

inline QString hex(QRgb pixel) { return QColor(pixel).name(); }

} // namespace tessarine::test
