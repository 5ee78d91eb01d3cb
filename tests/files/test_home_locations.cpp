// The drives offered as starting places: the entries of a volumes folder, followed while it
// changes. The tests give the locations a temporary volumes folder of their own.
#include "common/filesystem/homelocations.h"

#include "framework/qt_printers.h"
#include "wait_until.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace tessarine {
namespace {

// Follows a temporary volumes folder through LocalHomeLocations, with VolumesFolderLocations
// handing the folder to the base constructor. The fixture fills the folder before a test creates
// its locations object. That object starts with an empty list, fills it once the event loop has
// turned, and later announces changes with homeLocationsChanged, whether they come from the folder
// or from adding and removing by hand. Tests that change the list therefore wait for the four
// first entries before they go on.
class VolumesFolderLocations : public LocalHomeLocations {
public:
    explicit VolumesFolderLocations(const QString& volumes) : LocalHomeLocations(volumes) {}
};

QStringList namesOf(const QList<HomeLocation>& locations) {
    QStringList names;
    for (const HomeLocation& location : locations)
        names << location.name;
    return names;
}

class HomeLocationsTest : public ::testing::Test {
protected:
    // The final separator is part of the folder's path, and names are appended to it directly.
    // Three folders and one file make the four entries that the tests wait for.
    HomeLocationsTest() : volumes(QString::fromStdString(dir.file("Volumes")) + QLatin1Char('/')) {
        QDir().mkpath(volumes);
        for (const char* name : {"beta", "Alpha", ".hidden"})
            QDir(volumes).mkdir(QString::fromUtf8(name));
        QFile file(volumes + QStringLiteral("gamma.dmg"));
        file.open(QIODevice::WriteOnly);
    }

    // Must stay declared before volumes: members are built in this order, and volumes takes its
    // path from dir.
    testing::TempDir dir;
    QString volumes;
};

TEST_F(HomeLocationsTest, ListsEveryEntryAfterTheFirstTurnOfTheEventLoop) {
    VolumesFolderLocations locations(volumes);
    // Connected before the first list arrives; otherwise the count of 0 below would not show that
    // the first filling is silent.
    QSignalSpy changed(&locations, &HomeLocations::homeLocationsChanged);
    EXPECT_TRUE(locations.homeLocations().isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return locations.homeLocations().size() == 4; }));
    // Sorted by name without regard to case; hidden entries and files included; the first
    // list comes without a signal.
    EXPECT_EQ(namesOf(locations.homeLocations()),
              QStringList({".hidden", "Alpha", "beta", "gamma.dmg"}));
    const HomeLocation alpha = locations.homeLocations().at(1);
    EXPECT_EQ(alpha.path, QDir(volumes).filePath(QStringLiteral("Alpha")));
    EXPECT_EQ(alpha.kind, 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(locations.homePath(), QStringLiteral("Drives"));
}

TEST_F(HomeLocationsTest, FollowsVolumesThatComeAndGo) {
    VolumesFolderLocations locations(volumes);
    ASSERT_TRUE(test::waitUntil([&] { return locations.homeLocations().size() == 4; }));
    // Created after the first list, so it counts only what the folder's changes bring about.
    QSignalSpy changed(&locations, &HomeLocations::homeLocationsChanged);
    ASSERT_TRUE(QDir(volumes).mkdir(QStringLiteral("stick")));
    ASSERT_TRUE(test::waitUntil(
        [&] { return namesOf(locations.homeLocations()).contains(QStringLiteral("stick")); }));
    // A lower bound, because one change in the folder may be announced more than once.
    EXPECT_GE(changed.count(), 1);
    ASSERT_TRUE(QDir(volumes).rmdir(QStringLiteral("beta")));
    ASSERT_TRUE(test::waitUntil(
        [&] { return !namesOf(locations.homeLocations()).contains(QStringLiteral("beta")); }));
}

TEST_F(HomeLocationsTest, AddsAndRemovesLocationsOnceListed) {
    VolumesFolderLocations locations(volumes);
    QSignalSpy changed(&locations, &HomeLocations::homeLocationsChanged);
    const HomeLocation extra{QStringLiteral("net"), QStringLiteral("/net"), 1};
    // Before the first list an added location is dropped without a signal, and so there is nothing
    // to remove on the next lines.
    locations.addHomeLocation(extra);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(locations.removeHomeLocation(extra));
    ASSERT_TRUE(test::waitUntil([&] { return locations.homeLocations().size() == 4; }));

    locations.addHomeLocation(extra);
    // The second, equal location is ignored: one signal and one entry in the list.
    locations.addHomeLocation(extra);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(locations.homeLocations().count(extra), 1);
    EXPECT_TRUE(locations.removeHomeLocation(extra));
    EXPECT_EQ(changed.count(), 2);
    // Already gone: the answer is false and the count of signals stays at 2.
    EXPECT_FALSE(locations.removeHomeLocation(extra));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(HomeLocationsTest, MissingVolumesFolderGivesAnEmptyPage) {
    VolumesFolderLocations locations(QString::fromStdString(dir.file("nowhere")) +
                                     QLatin1Char('/'));
    // A location can be added only once the first update has set the list: the update found
    // nothing.
    const HomeLocation extra{QStringLiteral("net"), QStringLiteral("/net"), 1};
    // The comma expression tries to add at each check. Attempts before the first update are
    // dropped; the first one that holds makes the list non-empty and ends the wait.
    ASSERT_TRUE(test::waitUntil(
        [&] { return (locations.addHomeLocation(extra), !locations.homeLocations().isEmpty()); }));
    EXPECT_EQ(locations.homeLocations(), QList<HomeLocation>({extra}));
}

TEST(LocalHomeLocationsInstance, IsOneObjectNamedDrives) {
    LocalHomeLocations* instance = LocalHomeLocations::instance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance, LocalHomeLocations::instance());
    EXPECT_EQ(instance->homePath(), QStringLiteral("Drives"));
    // The same text read by name through Qt's property system.
    EXPECT_EQ(instance->property("homePath").toString(), QStringLiteral("Drives"));
}

} // namespace
} // namespace tessarine
