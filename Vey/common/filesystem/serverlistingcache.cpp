/*
 * Keeps directory listings under the exact path they were requested with, plus a reverse index
 * that finds the type of a listed item by one hash lookup. Storing takes the old listing of that
 * path out of the index before adding the new entries, which keeps the three containers in step.
 * Marking a listing stale clears just its time: its entries stay and go on answering type lookups.
 */
#include "common/filesystem/serverlistingcache.h"

#include "common/filesystem/pathutils.h"

namespace tessarine {

const DirectoryListingCache* ServerListingCache::find(const QString& path) const {
    const auto found = listings_.constFind(path);
    return found == listings_.constEnd() ? nullptr : &found.value();
}

void ServerListingCache::store(const QString& path, const QDateTime& requestTime,
                               QList<ClientFileSystemInfo> entries) {
    // Must come before index(), which adds to the path list that this call reads and clears.
    unindex(path);
    index(path, entries);
    DirectoryListingCache& listing = listings_[path];
    listing.requestTime = requestTime;
    listing.entries = std::move(entries);
}

bool ServerListingCache::markStale(const QString& path) {
    const auto found = listings_.find(path);
    if (found == listings_.end())
        return false;
    found->requestTime = QDateTime();
    return true;
}

bool ServerListingCache::findType(const QString& normalPath, ClientFileSystemType* type) const {
    const auto found = index_.constFind(normalPath);
    if (found == index_.constEnd() || found->isEmpty())
        return false;
    // Holders stand in the order they were stored, so the smallest key is searched for: with
    // "/media/" stored before "/media", the type given by "/media" wins.
    const Holder* first = &found->front();
    for (const Holder& holder : *found)
        if (holder.key < first->key)
            first = &holder;
    *type = first->type;
    return true;
}

void ServerListingCache::unindex(const QString& key) {
    const auto paths = normalPaths_.find(key);
    if (paths == normalPaths_.end())
        return;
    for (const QString& normal : std::as_const(*paths)) {
        const auto holders = index_.find(normal);
        if (holders == index_.end())
            continue;
        for (qsizetype i = 0; i < holders->size(); ++i)
            if (holders->at(i).key == key) {
                holders->remove(i);
                break;
            }
        if (holders->isEmpty())
            index_.erase(holders);
    }
    normalPaths_.erase(paths);
}

void ServerListingCache::index(const QString& key, const QList<ClientFileSystemInfo>& entries) {
    QStringList& paths = normalPaths_[key];
    paths.reserve(entries.size());
    for (const ClientFileSystemInfo& entry : entries) {
        QString normal = normalizedPath(entry.path);
        QVarLengthArray<Holder, 1>& holders = index_[normal];
        // Within one listing the first item of a path decides.
        const bool held = std::any_of(holders.cbegin(), holders.cend(),
                                      [&](const Holder& holder) { return holder.key == key; });
        if (held)
            continue;
        // Holder and path are added together, once per listing, so unindex() has one holder to
        // remove for each path.
        holders.append(Holder{key, entry.type});
        paths.append(std::move(normal));
    }
}

} // namespace tessarine
