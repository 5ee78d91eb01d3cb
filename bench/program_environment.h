#pragma once
// The environment of a program a benchmark starts: its home, configuration, data and cache in a
// folder of the run's own, so that it neither reads nor leaves the machine user's settings.
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>

namespace tessarine::bench {

inline QProcessEnvironment environmentWithHome(const QString& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        environment.insert(QString::fromLatin1(variable),
                           home + QLatin1Char('/') + QString::fromLatin1(variable));
    return environment;
}

} // namespace tessarine::bench
