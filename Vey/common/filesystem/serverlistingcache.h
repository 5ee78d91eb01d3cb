#pragma once
// The server file system's memory of directory listings: one entry per directory path exactly
// as it was requested ("/media" and "/media/" are two), with the time of its request or of its
// last answer, and an index from the normal path of every listed item to the listings that hold
// it, so that the type of an item is found without walking every listing.
#include "common/ftp/filesystemclient.h"
#include "common/vey_export.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVarLengthArray>

namespace tessarine {

struct DirectoryListingCache {
    // When the listing was first requested or last answered; invalid once it is stale.
    QDateTime requestTime;
    QList<ClientFileSystemInfo> entries;
};

class VEY_EXPORT ServerListingCache {
public:
    // Null when no listing is kept under exactly this path.
    const DirectoryListingCache* find(const QString& path) const;
    bool contains(const QString& path) const { return listings_.contains(path); }
    qsizetype size() const { return listings_.size(); }
    // Creates or replaces the listing kept under path.
    void store(const QString& path, const QDateTime& requestTime,
               QList<ClientFileSystemInfo> entries);
    // False when nothing is kept under path.
    bool markStale(const QString& path);
    // The type of the first item whose normal path is normalPath, in the key order of the
    // listings (case-sensitive) and in listed order within one; false when none is listed.
    bool findType(const QString& normalPath, ClientFileSystemType* type) const;
    const QMap<QString, DirectoryListingCache>& listings() const { return listings_; }

private:
    struct Holder {
        QString key;
        ClientFileSystemType type;
    };
    void unindex(const QString& key);
    void index(const QString& key, const QList<ClientFileSystemInfo>& entries);

    QMap<QString, DirectoryListingCache> listings_;
    // Per listing, the normal paths of its entries, so that replacing it unindexes them.
    QHash<QString, QStringList> normalPaths_;
    // Per normal path, the listings that hold it, each with the type of its first such item.
    QHash<QString, QVarLengthArray<Holder, 1>> index_;
};

} // namespace tessarine
