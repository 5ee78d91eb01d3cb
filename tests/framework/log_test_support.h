#pragma once
// Test helpers for the log manager: settings files written by the test, readers that hand
// over fixed categories, and a fixture that gives every test its own log root.
#include "common/logging/logcategory.h"
#include "common/logging/logmanager.h"
#include "common/logging/logsettingsreader.h"

#include "app_name_scope.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryDir>

namespace tessarine::test {

inline QString writeTextFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
    return path;
}

inline QByteArray readTextFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FixedSettingsReader : public LogSettingsReader {
public:
    explicit FixedSettingsReader(QList<LogCategory> categories) : m_categories(std::move(categories)) {}
    bool isValid() const override { return true; }
    QList<LogCategory> getCategories() override { return m_categories; }

private:
    QList<LogCategory> m_categories;
};

inline LogCategory category(const QString& id, const QString& fileName, int levels = LogCategory::AllLevels) {
    LogCategory result;
    result.id = id;
    result.fileName = fileName;
    result.enabledCategories = levels;
    result.print = false;
    return result;
}

// Each test logs below its own application name, so its log root starts empty; Qt's filter
// rules are cleared afterwards.
class LogManagerTest : public ::testing::Test {
protected:
    LogManagerTest()
        : m_name(QStringLiteral("logs_%1").arg(QString::fromUtf8(
              ::testing::UnitTest::GetInstance()->current_test_info()->name()))) {
        manager()->setLogToStdOut(false);
        manager()->setSizeLimit(52428800);
        manager()->rotateLogs();
    }
    ~LogManagerTest() override {
        manager()->setSettingsReader(nullptr);
        manager()->setLogToStdOut(false);
    }

    static LogManager* manager() { return LogManager::instance(); }

    QStringList runFolders() const {
        return QDir(manager()->rootLogDirPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    QByteArray currentFile(const QString& name) const {
        return readTextFile(QDir(manager()->currentLogDirPath()).filePath(name));
    }

    AppNameScope m_name;
};

} // namespace tessarine::test
