// The listing cache's index of item types gives the answers of a walk over every cached listing
// in key order, also where listings overlap, repeat a path or are replaced.
#include "common/filesystem/pathutils.h"
#include "common/filesystem/serverlistingcache.h"

#include <gtest/gtest.h>

#include <optional>

namespace tessarine {
namespace {

using Type = ClientFileSystemType;

// The first item, in the cache's key order and then in listed order, whose normal path is the
// one asked for.
std::optional<Type> walkedType(const ServerListingCache& cache, const QString& path) {
    const QString normal = normalizedPath(path);
    for (const DirectoryListingCache& listing : cache.listings())
        for (const ClientFileSystemInfo& entry : listing.entries)
            if (normalizedPath(entry.path) == normal)
                return entry.type;
    return std::nullopt;
}

std::optional<Type> indexedType(const ServerListingCache& cache, const QString& path) {
    Type type = Type::Unknown;
    if (!cache.findType(normalizedPath(path), &type))
        return std::nullopt;
    return type;
}

ClientFileSystemInfo item(Type type, const char* path) {
    const QString text = QString::fromUtf8(path);
    return ClientFileSystemInfo{
        type, text.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty), text, 1, false};
}

TEST(ServerListingCache, IndexAnswersAsTheWalkOverEveryListing) {
    ServerListingCache cache;
    const QDateTime now = QDateTime::currentDateTime();
    // "/media" and "/media/" both list the same folder, the later key with a stale view in
    // which a.mov was a folder; the first key in order decides.
    cache.store(QStringLiteral("/media/"), now,
                {item(Type::Directory, "/media/a.mov/"), item(Type::File, "/media/b.mov"),
                 item(Type::File, "/media/b.mov"), item(Type::Unknown, "/media/odd")});
    cache.store(QStringLiteral("/media"), now,
                {item(Type::File, "/media/a.mov"), item(Type::Directory, "/media/sub/"),
                 item(Type::Directory, "/media/./sub/"), item(Type::Directory, "/media/b.mov/")});
    cache.store(QStringLiteral("/"), now, {item(Type::Directory, "/media/")});
    const QStringList asked{"/media/a.mov",   "/media/a.mov/",      "/media/./a.mov",
                            "/media/b.mov",   "/media/b.mov/",      "/media/sub",
                            "/media/sub/",    "/media/x/../sub/",   "/media/",
                            "/media",         "/media/odd",         "/nothing",
                            "//media//a.mov", "/media/sub/../a.mov"};
    const auto compare = [&](const char* stage) {
        for (const QString& path : asked)
            EXPECT_EQ(indexedType(cache, path), walkedType(cache, path))
                << stage << ": " << path.toStdString();
    };
    compare("stored");
    // A listing replaced by a fresh answer takes its old items out of the index.
    cache.store(QStringLiteral("/media"), now, {item(Type::File, "/media/c.mov")});
    compare("replaced");
    EXPECT_EQ(indexedType(cache, QStringLiteral("/media/sub/")), std::nullopt);
    EXPECT_EQ(indexedType(cache, QStringLiteral("/media/a.mov")), std::nullopt);
    EXPECT_EQ(indexedType(cache, QStringLiteral("/media/a.mov/")), Type::Directory);
    cache.store(QStringLiteral("/media/"), now, {});
    compare("emptied");
    EXPECT_EQ(indexedType(cache, QStringLiteral("/media/b.mov")), std::nullopt);
}

TEST(ServerListingCache, StaleMarksOnlyWhatIsKeptUnderThatVeryKey) {
    ServerListingCache cache;
    const QDateTime now = QDateTime::currentDateTime();
    cache.store(QStringLiteral("/media/"), now, {item(Type::File, "/media/b.mov")});
    EXPECT_FALSE(cache.markStale(QStringLiteral("/media")));
    EXPECT_TRUE(cache.find(QStringLiteral("/media/"))->requestTime.isValid());
    EXPECT_TRUE(cache.markStale(QStringLiteral("/media/")));
    EXPECT_FALSE(cache.find(QStringLiteral("/media/"))->requestTime.isValid());
    // The entries stay to answer until the fresh listing comes.
    EXPECT_EQ(cache.find(QStringLiteral("/media/"))->entries.size(), 1);
}

} // namespace
} // namespace tessarine
