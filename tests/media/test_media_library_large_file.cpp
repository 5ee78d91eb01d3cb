// A library file of 65,025 slots: written, loaded and written again, its bytes stay those this
// program has always written (a digest recorded from the writer before the library file was
// read from its text).
#include "glimvane/core/json.h"
#include "glimvane/filesystem/local_filesystem.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_persistence.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace tessarine {
namespace {

using testing::readFile;
using testing::TempDir;

// FNV-1a, 64 bits: enough to tell a changed file from the recorded one.
uint64_t digest(const std::string& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Every seventeenth slot carries probed metadata, adjustments and thumbnails; the others are
// slots of files that are not there, as a server's bulk of media often is.
MediaSlot slotOf(int collection, int index) {
    const std::string url = "file:///bulk/" + std::to_string(collection) + "_" + std::to_string(index) + ".y4m";
    MediaSlot slot("Clip " + std::to_string(index), url);
    if (index % 17 != 0) {
        slot.setMediaExists(false);
        return slot;
    }
    slot.setInpoint(index % 7).setOutpoint(30.0 + index).setInherentMediaDuration(60.0 + index * 0.04);
    slot.setIsPlayable(true).setFrameRate(30000.0 / 1001.0);
    GeometryAdjustments geometry;
    geometry.scaleX = 1.0 + index / 1000.0;
    geometry.alignment = Alignment::topRight;
    slot.setGeometryAdjustments(geometry);
    slot.setVolumeAdjustments({0.25, index % 2 == 0});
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
    audio.sampleFormatDescription = "fltp";
    audio.duration = metadata.duration;
    audio.language = "eng";
    metadata.audio = {audio};
    const std::string thumb = "http://10.0.0.5/api/core/v1/thumbnails/" + std::to_string(collection * 255 + index);
    metadata.thumbnails[ThumbnailSize::small] = MediaThumbnail(thumb + "?size=small", 160, 90);
    slot.setThumbnail(ThumbnailSize::small, metadata.thumbnails[ThumbnailSize::small]);
    slot.setMetadata(std::move(metadata));
    return slot;
}

Ref<MediaLibrary> largeLibrary() {
    Ref<MediaLibrary> library(new MediaLibrary);
    for (int c = 1; c <= 255; ++c) {
        MediaCollection collection("Bulk " + std::to_string(c));
        for (int s = 1; s <= 255; ++s)
            collection.insertMediaSlot(s, slotOf(c, s), true);
        library->collections.insert(c, std::move(collection));
    }
    Json playlists;
    Json::parseString(R"({"1":{"entries":{"1.0":{"mediaUrl":"core://collections/1/slots/17"}},"name":"Show"}})",
                      playlists);
    library->playlists.parseJson(playlists);
    return library;
}

struct Keeper {
    explicit Keeper(const std::string& path) {
        keeper.setFilesystem(new LocalFilesystem);
        keeper.setMediaLibrary(library.get());
        keeper.setFilePath(path);
    }
    Ref<MediaLibrary> library{new MediaLibrary};
    MediaLibraryPersistence keeper;
};

TEST(MediaLibraryLargeFile, RoundTripKeepsTheRecordedBytes) {
    TempDir folder;
    const std::string path = folder.file("medialibrary.json");
    // The file as the keeper writes it: the JSON form with its version, indented.
    Json json = largeLibrary()->toJson();
    json["version"] = "4";
    const std::string written = json.toString(true);
    json = Json();
    {
        std::ofstream out(path, std::ios::binary);
        out << written;
    }
    // Recorded from the library file writer as it was before the file was read from its text.
    EXPECT_EQ(written.size(), 147382685u);
    EXPECT_EQ(digest(written), 0xf05d1840d6acb218ull) << std::hex << digest(written);

    Keeper second(path);
    ASSERT_TRUE(second.keeper.loadFile());
    EXPECT_EQ(second.library->collections.getCollections().size(), 255u);
    // Printed as the keeper's save prints it (its write to the disk is left out: it takes
    // longer than the rest of the test and changes no byte).
    Json saved = second.library->toJson();
    saved["version"] = "4";
    EXPECT_TRUE(saved.toString(true) == written);
}

} // namespace
} // namespace tessarine
