#pragma once
// The client's own settings in one per-user INI file, or in a temporary file that starts
// empty for a run with default settings.
#include "common/config/configurationoption.h"
#include "common/vey_export.h"

#include <QtCore/QObject>
#include <QtCore/QSettings>
#include <QtCore/QVariant>

#include <memory>

class QTemporaryFile;

namespace tessarine {

class VEY_EXPORT Configuration : public QObject {
    Q_OBJECT
public:
    explicit Configuration(QObject* parent = nullptr);
    ~Configuration() override;

    QVariant value(ConfigurationOption option) const;
    void setValue(ConfigurationOption option, const QVariant& value);
    void resetValue(ConfigurationOption option);
    QVariant defaultValue(ConfigurationOption option) const;
    bool hasOption(ConfigurationOption option) const;

    void beginGroup(const QString& prefix);
    void endGroup();

    QSettings::Status status() const;
    void useTemporaryStorage(bool temporary);

    // Free-form keys, without default or signal (splitter widths of the QML views).
    Q_INVOKABLE void setValues(const QString& key, const QVariantList& values);
    Q_INVOKABLE QVariantList values(const QString& key) const;

Q_SIGNALS:
    void optionChanged(tessarine::ConfigurationOption opt, QVariant value);

private:
    void openPersistentStore();
    void writeSettled();

    std::unique_ptr<QSettings> m_settings;
    QTemporaryFile* m_temporaryFile = nullptr;
};

} // namespace tessarine
