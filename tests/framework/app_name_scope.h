#pragma once
// Test helper: gives the Qt application another name while it lives, so that settings and
// log folders derived from the name are fresh for one test.
#include <QtCore/QCoreApplication>
#include <QtCore/QString>

namespace tessarine::test {

class AppNameScope {
public:
    explicit AppNameScope(const QString& name) : m_previous(QCoreApplication::applicationName()) {
        QCoreApplication::setApplicationName(name);
    }
    ~AppNameScope() { QCoreApplication::setApplicationName(m_previous); }
    AppNameScope(const AppNameScope&) = delete;
    AppNameScope& operator=(const AppNameScope&) = delete;

private:
    QString m_previous;
};

} // namespace tessarine::test
