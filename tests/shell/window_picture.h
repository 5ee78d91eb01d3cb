#pragma once
// Pictures of windows for people to look at: what the display shows of a window under a real
// display server (Xvfb), the widget's own rendering where no display server composes it.
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

namespace tessarine::test {

inline QImage pictureOf(QWidget& widget) {
    QCoreApplication::processEvents();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QTest::qWait(0);
        const QImage shown = widget.screen()->grabWindow(widget.winId()).toImage();
        if (!shown.isNull())
            return shown;
    }
    return widget.grab().toImage();
}

inline void savePicture(const QImage& image, const QString& folder, const QString& name) {
    const QDir dir(folder);
    dir.mkpath(QStringLiteral("."));
    image.save(dir.filePath(name + QStringLiteral(".png")));
}

} // namespace tessarine::test
