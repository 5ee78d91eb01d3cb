#include "displaycheck.h"

#include <QtCore/QStringList>

namespace tessarine {

namespace {

// The platforms asked for, in Qt's forms: "-platform NAME" (or "--platform NAME"), else the
// list of QT_QPA_PLATFORM ("wayland;xcb"); each without its ":options".
QStringList platformsAskedFor(int argc, char** argv,
                              const std::function<QString(const char*)>& environment) {
    QString asked;
    for (int i = 1; i + 1 < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform"))
            asked = QString::fromLocal8Bit(argv[i + 1]);
    }
    if (asked.isEmpty())
        asked = environment("QT_QPA_PLATFORM");
    QStringList platforms;
    for (const QString& entry : asked.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        platforms << entry.section(QLatin1Char(':'), 0, 0).trimmed();
    platforms.removeAll(QString());
    return platforms;
}

} // namespace

QString missingDisplayMessage(int argc, char** argv,
                              const std::function<QString(const char*)>& environment) {
    const bool x11 = !environment("DISPLAY").isEmpty();
    const bool wayland = !environment("WAYLAND_DISPLAY").isEmpty();
    const QStringList platforms = platformsAskedFor(argc, argv, environment);
    if (platforms.isEmpty()) {
        // Qt's own choice is X11 or Wayland, which need one of the two.
        if (x11 || wayland)
            return {};
    } else {
        // Any platform but X11 is Qt's to try (Wayland finds its default socket by itself).
        for (const QString& platform : platforms)
            if (platform != QLatin1String("xcb") || x11)
                return {};
    }
    const QString program = argc > 0 ? QString::fromLocal8Bit(argv[0]) : QString();
    return QStringLiteral("%1: needs a display to show its window, and there is none (%2).\n"
                          "Start it from a desktop session, or on a virtual display:\n"
                          "  xvfb-run -a -s \"-screen 0 1920x1080x24\" \"%1\" [OPTIONS]\n")
        .arg(program,
             platforms.isEmpty()
                 ? QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set")
                 : QStringLiteral("the platform xcb was asked for, and DISPLAY is not set"));
}

} // namespace tessarine
