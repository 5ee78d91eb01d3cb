/*
 * Checks Configuration through its public calls and through the INI file it leaves on disk:
 * defaults, typed round trips, file mode, logging, change signals, key groups and the temporary
 * store. Each test runs under an application name built from its own test name, so values stored
 * by one test do not reach the next. Where persistence matters, a test ends the scope of one
 * Configuration, or switches its storage, before it looks at the file or opens another instance.
 */
#include "common/config/configuration.h"
#include "common/config/sdkmetatypes.h"
#include "common/hotkeys/hotkeys.h"
#include "common/widgets/fontsize.h"
#include "common/widgets/timecodeviewmode.h"

#include "app_name_scope.h"
#include "qt_message_capture.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPoint>
#include <QtCore/QSettings>
#include <QtCore/QSize>
#include <QtTest/QSignalSpy>

#include <sys/stat.h>

using namespace tessarine;

namespace {

// The name is set while the fixture is constructed, before a test body creates its Configuration,
// and is restored after the body's objects are gone. PasswordIsNeverLogged, for example, runs as
// "configuration_PasswordIsNeverLogged".
class ConfigurationTest : public ::testing::Test {
protected:
    ConfigurationTest()
        : m_name(QStringLiteral("configuration_%1")
                     .arg(QString::fromUtf8(
                         ::testing::UnitTest::GetInstance()->current_test_info()->name()))) {}

    test::AppNameScope m_name;
};

// A file that cannot be opened gives the same empty array as an empty file, so a missing settings
// file shows up as a failed contains() check.
QByteArray fileText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

TEST_F(ConfigurationTest, EmptyFileGivesTheDefaults) {
    Configuration configuration;
    EXPECT_EQ(configuration.value(TEXT_SIZE).value<FontSize>(), FontSize::Medium);
    // value<FontSize>() would also convert a plain integer, so the type held by the variant is
    // compared separately.
    EXPECT_EQ(configuration.value(TEXT_SIZE).metaType(), QMetaType::fromType<FontSize>());
    EXPECT_EQ(configuration.value(MAINWINDOW_SIZE).toSize(), QSize(1500, 700));
    EXPECT_EQ(configuration.value(MAINWINDOW_POSITION).toPoint(), QPoint(100, 100));
    EXPECT_EQ(configuration.value(NETWORK_DISCOVERY_PORT).toInt(), 11050);
    EXPECT_EQ(configuration.value(COLLAPSED_CUE_GROUPS).value<QList<int>>(), QList<int>());
    EXPECT_EQ(configuration.value(SERVER_CREDENTIALS_USERNAME).toString(), QStringLiteral("lorbanet"));
    EXPECT_EQ(configuration.value(SERVER_CREDENTIALS_PASSWORD).toString(), QStringLiteral("galvorin"));
    EXPECT_EQ(configuration.value(CONNECTION_NAME).toString(), QStringLiteral("Server"));
    EXPECT_EQ(configuration.value(PREVIEW_QUALITY).toString(), QStringLiteral("high"));
    EXPECT_EQ(configuration.value(TAKE_TRANSITION).value<TransitionType>(), TransitionType::crossfade);
    EXPECT_EQ(configuration.value(TAKE_FROM).value<TakeStartPoint>(), TakeStartPoint::inpoint);
    EXPECT_EQ(configuration.value(TAKE_FROM).metaType(), QMetaType::fromType<TakeStartPoint>());
    EXPECT_EQ(configuration.value(TAKE_DURATION).toInt(), 1);
    EXPECT_TRUE(configuration.value(TAKE_PRESET_TOGGLE).toBool());
    EXPECT_TRUE(configuration.value(DRAGGER_ROUND_TO_STEP_SIZE).toBool());
    EXPECT_FALSE(configuration.value(DISCOVERY_DRAWER_EXPANDED).toBool());
    EXPECT_EQ(configuration.value(TIMECODE_DISPLAY_MODE).toInt(), 0);
    // Compared with the function's result instead of a copied table, so a changed default key does
    // not break this test.
    EXPECT_EQ(configuration.value(KEYMAP).toMap(), Hotkeys::defaultKeymap());
    EXPECT_EQ(configuration.status(), QSettings::NoError);
}

TEST_F(ConfigurationTest, OptionWithoutDefaultWarnsUntilWritten) {
    Configuration configuration;
    {
        test::QtMessageCapture log;
        // The expected fallback is a variant holding an empty string, not an invalid variant.
        // Every such read warns again: the running count goes from 1 to 2.
        EXPECT_EQ(configuration.value(REFRESH_RATE), QVariant(QString()));
        EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Unknown configuration option")), 1);
        EXPECT_EQ(configuration.value(ConfigurationOption(99)), QVariant(QString()));
        EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Unknown configuration option")), 2);
    }
    configuration.setValue(REFRESH_RATE, 60);
    EXPECT_EQ(configuration.value(REFRESH_RATE).toInt(), 60);
    configuration.setValue(ConfigurationOption(99), QStringLiteral("x"));
    // Written through 99 and read through -3: the test expects both numbers to reach the same
    // stored entry.
    EXPECT_EQ(configuration.value(ConfigurationOption(-3)).toString(), QStringLiteral("x"));
}

TEST_F(ConfigurationTest, RoundTripsThroughTheIniFileWithTypedValues) {
    QString path;
    {
        Configuration configuration;
        // Asks QSettings for the path from the same format, scope and names, which keeps
        // platform-specific folders out of the test. The temporary object writes nothing.
        path = QSettings(QSettings::IniFormat, QSettings::UserScope,
                         QCoreApplication::organizationName(), QCoreApplication::applicationName())
                   .fileName();
        configuration.setValue(TEXT_SIZE, QVariant::fromValue(FontSize::Huge));
        configuration.setValue(TIMECODE_DISPLAY_MODE, QVariant::fromValue(SmpteDropFrame));
        configuration.setValue(TAKE_TRANSITION, QVariant::fromValue(TransitionType::directCut));
        configuration.setValue(TAKE_FROM, QVariant::fromValue(TakeStartPoint::position));
        configuration.setValue(MAINWINDOW_SIZE, QSize(800, 600));
        configuration.setValue(COLLAPSED_CUE_GROUPS, QVariant::fromValue(QList<int>{2, 5}));
        configuration.setValue(NETWORK_DISCOVERY_PORT, 12000);
        configuration.setValue(SERVER_CREDENTIALS_PASSWORD, QStringLiteral("s3cret-word"));
        configuration.setValues(QStringLiteral("MEDIA_SPLITTER"), {300, 900});
    }
    // Read only after the writing instance is gone, because QSettings may hold changes in memory
    // until it is synced or destroyed.
    const QByteArray text = fileText(path);
    EXPECT_TRUE(text.contains("NETWORK_DISCOVERY_PORT=12000")) << text.toStdString();
    // QSettings writes a number as plain text but serialises a custom type as @Variant(...), with
    // the type's name inside. That name is what the next check finds, and what lets the enum come
    // back typed.
    EXPECT_TRUE(text.contains("TEXT_SIZE=@Variant(")) << "enums keep their type in the file";
    EXPECT_TRUE(text.contains("tessarine::FontSize"));
    EXPECT_TRUE(text.contains("MEDIA_SPLITTER="));

    Configuration reopened;
    EXPECT_EQ(reopened.value(TEXT_SIZE).value<FontSize>(), FontSize::Huge);
    EXPECT_EQ(reopened.value(TEXT_SIZE).metaType(), QMetaType::fromType<FontSize>());
    EXPECT_EQ(reopened.value(TIMECODE_DISPLAY_MODE).value<TimecodeViewMode>(), SmpteDropFrame);
    EXPECT_EQ(reopened.value(TAKE_TRANSITION).value<TransitionType>(), TransitionType::directCut);
    EXPECT_EQ(reopened.value(TAKE_FROM).value<TakeStartPoint>(), TakeStartPoint::position);
    EXPECT_EQ(reopened.value(TAKE_FROM).metaType(), QMetaType::fromType<TakeStartPoint>());
    EXPECT_EQ(reopened.value(MAINWINDOW_SIZE).toSize(), QSize(800, 600));
    EXPECT_EQ(reopened.value(COLLAPSED_CUE_GROUPS).value<QList<int>>(), (QList<int>{2, 5}));
    EXPECT_EQ(reopened.value(NETWORK_DISCOVERY_PORT).toInt(), 12000);
    const QVariantList widths = reopened.values(QStringLiteral("MEDIA_SPLITTER"));
    // Stops the test here if the size is wrong, since the indexing below would run past the end.
    // The elements are compared through toInt() because INI values can come back as strings.
    ASSERT_EQ(widths.size(), 2);
    EXPECT_EQ(widths[0].toInt(), 300);
    EXPECT_EQ(widths[1].toInt(), 900);
    EXPECT_TRUE(reopened.values(QStringLiteral("FILES_SPLITTER")).isEmpty());
}

TEST_F(ConfigurationTest, SettingsFileIsReadableByItsOwnerOnly) {
    QString path;
    {
        Configuration configuration;
        path = QSettings(QSettings::IniFormat, QSettings::UserScope,
                         QCoreApplication::organizationName(), QCoreApplication::applicationName())
                   .fileName();
        configuration.setValue(SERVER_CREDENTIALS_PASSWORD, QStringLiteral("first"));
    }
    {
        // A second write replaces the file; the replacement keeps the restriction.
        Configuration configuration;
        configuration.setValue(SERVER_CREDENTIALS_PASSWORD, QStringLiteral("second"));
    }
    struct stat info {};
    // The mode means nothing if stat fails, so this one is an assertion. The mask then drops the
    // file type bits: a regular file of mode 0100600 leaves 0600.
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Shows that the mode was taken from the file as the second write left it.
    EXPECT_TRUE(fileText(path).contains("second"));
}

TEST_F(ConfigurationTest, PasswordIsNeverLogged) {
    // Declared before the Configuration so that it outlives it and also records messages from its
    // constructor and destructor.
    test::QtMessageCapture log;
    {
        Configuration configuration;
        configuration.setValue(SERVER_CREDENTIALS_PASSWORD, QStringLiteral("hunter-2-pw"));
        configuration.value(SERVER_CREDENTIALS_PASSWORD);
        configuration.useTemporaryStorage(true);
        configuration.useTemporaryStorage(false);
    }
    EXPECT_FALSE(log.contains(QStringLiteral("hunter-2-pw")));
    // The built-in default could be logged without ever being set, so it is looked for as well.
    EXPECT_FALSE(log.contains(QStringLiteral("galvorin")));
}

TEST_F(ConfigurationTest, EverySetEmitsAndResetStoresTheDefault) {
    Configuration configuration;
    QSignalSpy spy(&configuration, &Configuration::optionChanged);
    configuration.setValue(TAKE_DURATION, 2.5);
    configuration.setValue(TAKE_DURATION, 2.5);
    // Writing an equal value still emits, so two identical calls count as two.
    EXPECT_EQ(spy.count(), 2);
    configuration.setValue(DRAGGER_ROUND_TO_STEP_SIZE, false);
    configuration.resetValue(DRAGGER_ROUND_TO_STEP_SIZE);
    // The set and the reset add one signal each, 2 + 1 + 1 = 4. It is an assertion because last()
    // needs a non-empty spy.
    ASSERT_EQ(spy.count(), 4);
    EXPECT_EQ(spy.last().at(0).value<ConfigurationOption>(), DRAGGER_ROUND_TO_STEP_SIZE);
    EXPECT_EQ(spy.last().at(1), QVariant(true));
    // Resetting writes the default as a value instead of removing the key, so the option still
    // counts as present.
    EXPECT_TRUE(configuration.hasOption(DRAGGER_ROUND_TO_STEP_SIZE));

    configuration.setValues(QStringLiteral("MEDIA_SPLITTER"), {1, 2});
    EXPECT_EQ(spy.count(), 4) << "free-form keys emit nothing";
}

TEST_F(ConfigurationTest, GroupsPrefixTheKeys) {
    Configuration configuration;
    configuration.beginGroup(QStringLiteral("TakeControls"));
    configuration.setValue(TAKE_FROM, 1);
    EXPECT_TRUE(configuration.hasOption(TAKE_FROM));
    configuration.endGroup();
    // The lookup follows the current group: the value stored inside TakeControls is not visible
    // from the top level.
    EXPECT_FALSE(configuration.hasOption(TAKE_FROM));
    QSettings raw(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                  QCoreApplication::applicationName());
    configuration.useTemporaryStorage(false); // flushes
    // Makes this separate QSettings object pick up what the Configuration has just flushed; the
    // slash in the key below is how QSettings joins group and key.
    raw.sync();
    EXPECT_EQ(raw.value(QStringLiteral("TakeControls/TAKE_FROM")).toInt(), 1);
}

TEST_F(ConfigurationTest, TemporaryStoreStartsEmptyAndLeavesThePersistentFileAlone) {
    Configuration configuration;
    configuration.setValue(NETWORK_DISCOVERY_PORT, 12345);
    configuration.setValue(TEXT_SIZE, QVariant::fromValue(FontSize::Small));

    QSignalSpy spy(&configuration, &Configuration::optionChanged);
    configuration.useTemporaryStorage(true);
    // Switching stores emits nothing even though the values read change, here the port from 12345
    // to 11050. Listeners have to read again by themselves.
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(configuration.value(NETWORK_DISCOVERY_PORT).toInt(), 11050);
    EXPECT_EQ(configuration.value(TEXT_SIZE).value<FontSize>(), FontSize::Medium);
    configuration.setValue(NETWORK_DISCOVERY_PORT, 999);
    configuration.useTemporaryStorage(true);
    EXPECT_EQ(configuration.value(NETWORK_DISCOVERY_PORT).toInt(), 999) << "a second switch changes nothing";

    // The temporary values round-trip through the temporary INI file as well.
    configuration.setValue(TEXT_SIZE, QVariant::fromValue(FontSize::Large));
    EXPECT_EQ(configuration.value(TEXT_SIZE).value<FontSize>(), FontSize::Large);

    configuration.useTemporaryStorage(false);
    // The 999 written meanwhile stayed in the temporary store, so the earlier persistent value is
    // back.
    EXPECT_EQ(configuration.value(NETWORK_DISCOVERY_PORT).toInt(), 12345);
    EXPECT_EQ(configuration.value(TEXT_SIZE).value<FontSize>(), FontSize::Small);
    configuration.useTemporaryStorage(true);
    // Entering again after leaving starts from the defaults: neither the temporary 999 nor the
    // persistent 12345 shows.
    EXPECT_EQ(configuration.value(NETWORK_DISCOVERY_PORT).toInt(), 11050) << "nothing carried over";
}

} // namespace
