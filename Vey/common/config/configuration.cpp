/*
 * Keeps the client's settings in a QSettings object and supplies a built-in default for an option
 * that has no stored value. Options are addressed by enum, which configurationOptionKey turns into
 * the key, and writing one emits optionChanged; values and setValues use plain keys on the same
 * store. The store can be swapped at run time between the per-user file and a temporary one, so
 * nothing should hold on to the QSettings object across useTemporaryStorage.
 */
#include "common/config/configuration.h"

#include "common/config/sdkmetatypes.h"
#include "common/hotkeys/hotkeys.h"
#include "common/widgets/fontsize.h"
#include "common/widgets/timecodeviewmode.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtCore/QTemporaryFile>

namespace tessarine {

namespace {

// The file holds the file-access password in plain text (the server expects it as the
// client sends it), so only its owner may read it. QSettings rewrites the file through
// QSaveFile, which keeps the permissions of the file it replaces.
void restrictToOwner(const QString& path) {
    if (!QFileInfo::exists(path)) {
        // Opening a file for writing creates the file but not its directory, which is missing on a
        // first start.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
    }
    // Applied to a file that already existed too, so one with wider permissions is narrowed
    // whenever the persistent store is opened.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

Configuration::Configuration(QObject* parent) : QObject(parent) {
    openPersistentStore();
    // Registration makes these types known to Qt by name at run time, as queued signal arguments
    // and variants restored from a stream need.
    qRegisterMetaType<FontSize>("tessarine::FontSize");
    qRegisterMetaType<TransitionType>("tessarine::TransitionType");
    qRegisterMetaType<TakeStartPoint>("tessarine::TakeStartPoint");
    qRegisterMetaType<TimecodeViewMode>("tessarine::TimecodeViewMode");
    qRegisterMetaType<ConfigurationOption>("tessarine::ConfigurationOption");
    qDebug() << "Configuration file:" << m_settings->fileName();
}

Configuration::~Configuration() = default;

void Configuration::openPersistentStore() {
    m_settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QCoreApplication::organizationName(),
                                             QCoreApplication::applicationName());
    restrictToOwner(m_settings->fileName());
}

// A stored value wins over the default. The INI format keeps simple values as text, so a number or
// bool read back from the file can arrive as a string such as "1" or "true"; callers should
// convert it and not test its type.
QVariant Configuration::value(ConfigurationOption option) const {
    const QString key = configurationOptionKey(option);
    if (m_settings->contains(key))
        return m_settings->value(key);
    return defaultValue(option);
}

void Configuration::setValue(ConfigurationOption option, const QVariant& value) {
    m_settings->setValue(configurationOptionKey(option), value);
    // Emitted after the store is updated, so a receiver that calls value() sees the new value. It
    // is also emitted when the value did not change.
    Q_EMIT optionChanged(option, value);
}

// Stores the default as an explicit value and does not remove the key: hasOption is true
// afterwards, and the signal is emitted as for any other write.
void Configuration::resetValue(ConfigurationOption option) { setValue(option, defaultValue(option)); }

// Independent of the store. Enum defaults are wrapped with fromValue so that the variant keeps the
// enum's own type.
QVariant Configuration::defaultValue(ConfigurationOption option) const {
    switch (option) {
    case CONNECTION_HOST:
        return QStringLiteral("192.168.0.10");
    case CONNECTION_NAME:
        return QStringLiteral("Server");
    case PREVIEW_QUALITY:
        return QStringLiteral("high");
    case TEXT_SIZE:
        return QVariant::fromValue(FontSize::Medium);
    case KEYMAP:
        return Hotkeys::defaultKeymap();
    case DRAGGER_ROUND_TO_STEP_SIZE:
        return true;
    case TIMECODE_DISPLAY_MODE:
        return 0;
    case TAKE_FROM:
        return QVariant::fromValue(TakeStartPoint::inpoint);
    case TAKE_TRANSITION:
        return QVariant::fromValue(TransitionType::crossfade);
    case TAKE_DURATION:
        return 1;
    case TAKE_PRESET_TOGGLE:
        return true;
    case SERVER_CREDENTIALS_USERNAME:
        return QStringLiteral("lorbanet");
    case SERVER_CREDENTIALS_PASSWORD:
        return QStringLiteral("galvorin");
    case MAINWINDOW_SIZE:
        return QSize(1500, 700);
    case MAINWINDOW_POSITION:
        return QPoint(100, 100);
    case COLLAPSED_CUE_GROUPS:
        return QVariant::fromValue(QList<int>());
    case NETWORK_DISCOVERY_PORT:
        return 11050;
    case DISCOVERY_DRAWER_EXPANDED:
        return false;
    default:
        break;
    }
    // Reached by an option without a case above; a new option needs one, or its readers get an
    // empty string and this warning.
    qWarning() << "Unknown configuration option";
    return QString();
}

bool Configuration::hasOption(ConfigurationOption option) const {
    return m_settings->contains(configurationOptionKey(option));
}

// The prefix applies to every key used until endGroup, those of value, setValue and hasOption
// included, so the two calls must be paired.
void Configuration::beginGroup(const QString& prefix) { m_settings->beginGroup(prefix); }

void Configuration::endGroup() { m_settings->endGroup(); }

QSettings::Status Configuration::status() const { return m_settings->status(); }

// Pending changes are flushed to the current store before any switch. Asking for the mode already
// in use does no more than that. Switching emits no optionChanged, so listeners keep the values
// they last saw.
void Configuration::useTemporaryStorage(bool temporary) {
    m_settings->sync();
    if (temporary && !m_temporaryFile) {
        m_temporaryFile = new QTemporaryFile(this);
        // The unique file name exists only once the file has been opened, and QSettings needs that
        // name.
        m_temporaryFile->open();
        m_settings = std::make_unique<QSettings>(m_temporaryFile->fileName(), QSettings::IniFormat);
        qDebug() << "Switched to temporary configuration";
    } else if (!temporary && m_temporaryFile) {
        // The QSettings object goes first, because its destructor may still write to the file;
        // deleting the QTemporaryFile then removes the file from disk.
        m_settings.reset();
        m_temporaryFile->close();
        delete m_temporaryFile;
        m_temporaryFile = nullptr;
        openPersistentStore();
        qDebug() << "Switched to persistent configuration";
    }
}

void Configuration::setValues(const QString& key, const QVariantList& values) {
    m_settings->setValue(key, values);
}

// A missing key yields an invalid variant, which does not convert to a list, so the result is
// empty.
QVariantList Configuration::values(const QString& key) const {
    const QVariant stored = m_settings->value(key);
    if (stored.canConvert<QVariantList>())
        return stored.toList();
    return {};
}

} // namespace tessarine
