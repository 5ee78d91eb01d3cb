#pragma once
// The providers as the session's proxies make them over the long show's library, every clip's
// metadata cached, and a playlist model of the preview feed on playlist 1. Shared by the
// playlist benchmarks.
#include "long_playlist_sample.h"

#include "common/media/mediadataaggregator.h"
#include "common/media/medialibraryprovider.h"
#include "common/media/mediastateprovider.h"
#include "common/media/metadataprovider.h"
#include "common/media/playlistprovider.h"
#include "common/media/thumbnailprovider.h"
#include "common/medialibrary/medialibraryapi.h"
#include "common/models/playlistmodel.h"

#include <QtCore/QUrl>

#include <vector>

namespace tessarine::bench {

struct LongPlaylistModel {
    explicit LongPlaylistModel(int entries) : library(longPlaylistLibrary(entries)) {
        collections.onReset();
        playlists.onReset();
        metadata.setCacheCapacity(entries + 100);
        for (int i = 0; i < entries; ++i) {
            const MediaSlot* slot =
                library->collections.find(collectionOfEntry(i))->findMediaSlot(slotOfEntry(i));
            const QUrl url(QString::fromStdString(slot->getUrl()));
            metadata.handleDataReceived(
                url, QByteArray::fromStdString(slot->getMetadata().toJson().toString(false)));
            urls.push_back(url);
        }
        model.setPlaylistNumber(1);
    }

    Ref<MediaLibrary> library;
    MediaLibraryApi api{QString(), nullptr, library.get()};
    MediaLibraryProvider collections{library};
    PlaylistProvider playlists{&api, library, &collections};
    MetadataProvider metadata{QString(), nullptr, 0};
    ThumbnailProvider thumbnails{QString(), nullptr, 0};
    MediaStateProvider states{nullptr, nullptr, &playlists, &collections, &metadata};
    MediaDataAggregator aggregator{&metadata, &thumbnails, &states};
    PlaylistModel model{&playlists,
                        &aggregator,
                        nullptr,
                        nullptr,
                        QSet<PlaybackViewMode>{PlaybackViewMode::Preview},
                        &states};
    // The clip of each entry, in entry order.
    std::vector<QUrl> urls;
};

} // namespace tessarine::bench
