#include "displaycheck.h"

#include <QtCore/QStringList>

#include <xcb/xcb.h>

namespace tessarine {

namespace {

// The value of an option of Qt's given as "-NAME VALUE" or "--NAME VALUE" (the last one wins,
// as in Qt); empty when it is not given.
QString qtOption(int argc, char** argv, const char* name) {
    const QString single = QLatin1Char('-') + QLatin1String(name);
    const QString dashed = QLatin1Char('-') + single;
    QString value;
    for (int i = 1; i + 1 < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == single || argument == dashed)
            value = QString::fromLocal8Bit(argv[i + 1]);
    }
    return value;
}

// The platforms asked for, in Qt's forms: "-platform NAME" (or "--platform NAME"), else the
// list of QT_QPA_PLATFORM ("wayland;xcb"); each without its ":options".
QStringList platformsAskedFor(int argc, char** argv,
                              const std::function<QString(const char*)>& environment) {
    QString asked = qtOption(argc, argv, "platform");
    if (asked.isEmpty())
        asked = environment("QT_QPA_PLATFORM");
    QStringList platforms;
    for (const QString& entry : asked.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        platforms << entry.section(QLatin1Char(':'), 0, 0).trimmed();
    platforms.removeAll(QString());
    return platforms;
}

} // namespace

bool xDisplayAnswers(const QString& name) {
    const QByteArray display = name.toLocal8Bit();
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool answers = connection && xcb_connection_has_error(connection) == 0;
    if (connection)
        xcb_disconnect(connection);
    return answers;
}

QString missingDisplayMessage(int argc, char** argv,
                              const std::function<QString(const char*)>& environment,
                              const std::function<bool(const QString&)>& answers) {
    // Qt's X11 platform takes the display from "-display NAME" before DISPLAY.
    QString x11 = qtOption(argc, argv, "display");
    const bool fromArgument = !x11.isEmpty();
    if (x11.isEmpty())
        x11 = environment("DISPLAY");
    const bool wayland = !environment("WAYLAND_DISPLAY").isEmpty();
    QStringList platforms = platformsAskedFor(argc, argv, environment);
    const bool asked = !platforms.isEmpty();
    if (!asked) {
        // Qt's own choice between X11 and Wayland is left to Qt where Wayland is there.
        if (wayland)
            return {};
        platforms << QStringLiteral("xcb");
    }
    // Any platform but X11 is Qt's to try (Wayland finds its default socket by itself); X11
    // needs a display that answers, and Qt aborts where the one named does not.
    for (const QString& platform : platforms)
        if (platform != QLatin1String("xcb") || (!x11.isEmpty() && answers(x11)))
            return {};
    QString reason;
    if (!x11.isEmpty())
        reason =
            QStringLiteral("no display answers at %1=%2")
                .arg(fromArgument ? QStringLiteral("-display") : QStringLiteral("DISPLAY"), x11);
    else if (asked)
        reason = QStringLiteral("the platform xcb was asked for, and DISPLAY is not set");
    else
        reason = QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
    const QString program = argc > 0 ? QString::fromLocal8Bit(argv[0]) : QString();
    return QStringLiteral("%1: needs a display to show its window, and there is none (%2).\n"
                          "Start it from a desktop session, or on a virtual display:\n"
                          "  xvfb-run -a -s \"-screen 0 1920x1080x24\" \"%1\" [OPTIONS]\n")
        .arg(program, reason);
}

} // namespace tessarine
