#pragma once
// The settings file a session reads at its start: the real per-user INI file in the run's
// temporary home, emptied or written before the session opens it.
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>

#include "common/config/configurationoption.h"

namespace tessarine::test {

inline QString settingsFilePath() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope,
                     QCoreApplication::organizationName(), QCoreApplication::applicationName())
        .fileName();
}

// Replaces the file with text (nothing: no file, so every option reads its default).
inline bool writeSettingsFile(const QByteArray& text) {
    const QString path = settingsFilePath();
    QFile::remove(path);
    if (text.isEmpty())
        return true;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// The value stored for the option in the group; invalid when none is.
inline QVariant stored(const QString& group, ConfigurationOption option) {
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    return settings.value(group + QLatin1Char('/') + configurationOptionKey(option));
}

inline QByteArray readSettingsFile() {
    QFile file(settingsFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace tessarine::test
