#pragma once
// What the metadata event listener asks of the holder of the per-media data (the media data
// aggregator): drop a media's cached data, or ask for it again.
#include "common/vey_export.h"

class QUrl;

namespace tessarine {

class VEY_EXPORT MediaDataRefresher {
public:
    virtual ~MediaDataRefresher() = default;

    // Drops the cached thumbnail and metadata of the media; terminateFetch also aborts their
    // fetches still running.
    virtual void invalidateData(const QUrl& mediaUrl, bool terminateFetch) = 0;
    // Asks for the media's metadata and thumbnail, so that whatever is not cached is requested.
    virtual void refreshData(const QUrl& mediaUrl) = 0;
};

} // namespace tessarine
