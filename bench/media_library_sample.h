#pragma once
// A slot as a show's library holds thousands of: a video file with one video and one audio
// stream, an adjustment and two thumbnails. Shared by the media library benchmarks.
#include <malloc.h>

#include <string>

#include "glimvane/media/media_library.h"
#include "glimvane/media/media_slot.h"

namespace tessarine::bench {

// Freed memory stays in the heap, for every library and peer alike, so that page faults of
// fresh mappings do not swamp the work measured.
inline const bool heapKept = [] {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

inline MediaSlot sampleSlot(int collection, int index) {
    const std::string url = "file://shows/act" + std::to_string(collection) + "/clip_" + std::to_string(index) + ".mov";
    MediaSlot slot("Clip " + std::to_string(index), url);
    slot.setInpoint(index % 7).setOutpoint(30.0 + index).setInherentMediaDuration(60.0 + index * 0.04)
        .setIsPlayable(true);
    GeometryAdjustments geometry;
    geometry.scaleX = 1.0 + index / 1000.0;
    slot.setGeometryAdjustments(geometry);
    MediaMetadata metadata;
    metadata.contentUrl = url;
    metadata.type = MediaType::videoFile;
    metadata.supported = true;
    metadata.duration = 60.0 + index * 0.04;
    metadata.container = {true, 734003200 + index, DateTime(2024, 3, 1, 9, 15, index % 60), std::nullopt, {}};
    VideoInfo video;
    video.frame = {1920, 1080, "h264", ColorSpace::rec709, "yuv420p", "High", {16, 9}};
    video.bitrate = 45000000;
    video.framerate = video.averageFramerate = 30000.0 / 1001.0;
    video.colorRange = ColorRange::limited;
    video.duration = metadata.duration;
    video.supported = true;
    metadata.video = {video};
    AudioInfo audio;
    audio.sampleRate = 48000;
    audio.bitrate = 320000;
    audio.sampleFormatDescription = "fltp";
    audio.duration = metadata.duration;
    audio.language = "eng";
    audio.supported = true;
    metadata.audio = {audio};
    const std::string thumb = "http://10.0.0.5/api/core/v1/thumbnails/" + std::to_string(collection * 255 + index);
    metadata.thumbnails[ThumbnailSize::small] = MediaThumbnail(thumb + "?size=small", 160, 90);
    metadata.thumbnails[ThumbnailSize::medium] = MediaThumbnail(thumb + "?size=medium", 320, 180);
    slot.setThumbnail(ThumbnailSize::small, metadata.thumbnails[ThumbnailSize::small]);
    slot.setThumbnail(ThumbnailSize::medium, metadata.thumbnails[ThumbnailSize::medium]);
    slot.setMetadata(std::move(metadata));
    return slot;
}

// 255 collections ("Act 1" to "Act 255") of 255 sample slots each: 65,025 slots.
inline Ref<MediaLibrary> fullLibrary() {
    Ref<MediaLibrary> library(new MediaLibrary);
    for (int c = 1; c <= 255; ++c) {
        MediaCollection* collection = library->collections.findOrCreate(c);
        collection->setName("Act " + std::to_string(c));
        for (int s = 1; s <= 255; ++s)
            collection->insertMediaSlot(s, sampleSlot(c, s), true);
    }
    return library;
}

} // namespace tessarine::bench
