#pragma once
// One numbered place of a media collection: the media it plays, the operator's settings for
// playing it, and what the server learnt about the file.
#include "glimvane/media/adjustments.h"
#include "glimvane/media/media_metadata.h"
#include "glimvane/media/thumbnail.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tessarine {

class Json;
class JsonObject;
class Patch;

// Only 1 means something of its own; every other value counts as finite.
enum class MediaDurationType : int32_t { finite = 0, infinite = 1 };

class GLIM_EXPORT MediaSlot {
public:
    MediaSlot();
    MediaSlot(std::string name, std::string url);

    const std::string& getName() const { return m_name; }
    MediaSlot& setName(std::string name);
    const std::string& getUrl() const { return m_url; }
    MediaSlot& setUrl(std::string url);
    double getInpoint() const { return m_inpoint; }
    MediaSlot& setInpoint(double inpoint);
    const std::optional<double>& getOutpoint() const { return m_outpoint; }
    MediaSlot& setOutpoint(std::optional<double> outpoint);
    const std::optional<double>& getCustomMediaDuration() const { return m_customMediaDuration; }
    MediaSlot& setCustomMediaDuration(std::optional<double> duration);
    const std::optional<double>& getInherentMediaDuration() const { return m_inherentMediaDuration; }
    MediaSlot& setInherentMediaDuration(std::optional<double> duration);
    MediaDurationType getDurationType() const { return m_durationType; }
    MediaSlot& setDurationType(MediaDurationType type);
    // Playable and existing.
    bool getIsPlayable() const { return m_isPlayable && m_mediaExists; }
    MediaSlot& setIsPlayable(bool playable);
    const std::optional<double>& getFrameRate() const { return m_frameRate; }
    MediaSlot& setFrameRate(double rate);
    const std::optional<int32_t>& getFirstFrameNum() const { return m_firstFrameNum; }
    MediaSlot& setFirstFrameNum(int32_t frame);
    const std::optional<int32_t>& getLastFrameNum() const { return m_lastFrameNum; }
    MediaSlot& setLastFrameNum(int32_t frame);
    bool getMediaExists() const { return m_mediaExists; }
    MediaSlot& setMediaExists(bool exists);
    const ColorAdjustments& getColorAdjustments() const { return m_color; }
    void setColorAdjustments(const ColorAdjustments& color) { m_color = color; }
    const GeometryAdjustments& getGeometryAdjustments() const { return m_geometry; }
    void setGeometryAdjustments(const GeometryAdjustments& geometry) { m_geometry = geometry; }
    const VolumeAdjustments& getVolumeAdjustments() const { return m_volume; }
    void setVolumeAdjustments(const VolumeAdjustments& volume) { m_volume = volume; }
    const MediaMetadata& getMetadata() const { return m_metadata.get(); }
    MediaSlot& setMetadata(MediaMetadata metadata);
    const std::map<std::string, MediaThumbnail>& getThumbnails() const { return m_thumbnails.get(); }

    bool isFinite() const { return m_durationType != MediaDurationType::infinite; }
    // The inherent duration, else the custom one, else 0.
    double getEffectiveMediaDuration() const;
    // None for an infinite slot; else out - in, inherent - in, or the custom duration as it is.
    std::optional<double> getEffectivePlaybackDuration() const;
    // A record differs from its state of no adjustment (a NaN counts as different).
    bool hasColorAdjustments() const { return !(m_color == ColorAdjustments{}); }
    bool hasGeometryAdjustments() const { return !(m_geometry == GeometryAdjustments{}); }
    bool hasVolumeAdjustments() const { return !(m_volume == VolumeAdjustments{}); }

    MediaSlot& setThumbnail(ThumbnailSize size, const MediaThumbnail& thumbnail);
    // Null when nothing is stored under the size's name.
    const MediaThumbnail* getThumbnail(ThumbnailSize size) const;
    // Each member that reads as a thumbnail is stored under its key, whatever the key.
    void addThumbnails(const std::map<std::string, Json>& members);
    void addThumbnails(const JsonObject& members);
    // "firstFrame", "framerate", "lastFrame" of an object; absent members keep their values.
    void addImageSequence(const Json& json);

    Json toJson() const;
    // Starts from a default slot; false, the slot unchanged, for a value that is not an object.
    bool parseJson(const Json& json);
    // Through the JSON form, which normalises the slot. False, the slot unchanged, when the
    // patch does not apply or its result does not read as a slot.
    bool patch(const Patch& patch);

    bool operator==(const MediaSlot&) const = default;

private:
    // Reads slots from library text straight into their members.
    friend class LibraryTextHandler;
    // Reads the slots it has just made without setting them to their defaults again.
    friend class MediaCollection;
    // As assigning MediaSlot(), reusing what the slot has allocated.
    void resetToDefaults();
    // parseJson of a slot at its defaults.
    bool parseIntoDefaults(const Json& json);
    // The members of an object, over the slot as it is.
    void readMembers(const Json& json);

    // The metadata record, kept apart from the slot once the slot holds one that is not at its
    // defaults: a default record takes some 600 bytes, and the slots of missing media, the bulk
    // of many large libraries, hold nothing else. It reads, copies and compares as the record
    // itself. Once made, the record lives as long as the slot, so that a reference to it stays
    // good as it would to a member; a slot that has none shows one default record shared by all
    // (a reference taken then goes on showing the defaults).
    class GLIM_EXPORT MetadataRecord {
    public:
        MetadataRecord() = default;
        MetadataRecord(const MetadataRecord& other);
        // The record goes with the move; the slot moved from shows the default one.
        MetadataRecord(MetadataRecord&& other) noexcept = default;
        MetadataRecord& operator=(const MetadataRecord& other);
        MetadataRecord& operator=(MetadataRecord&& other) noexcept;
        ~MetadataRecord();

        const MediaMetadata& get() const { return record_ ? *record_ : defaults(); }
        void set(MediaMetadata metadata);
        bool operator==(const MetadataRecord& other) const { return get() == other.get(); }

    private:
        static const MediaMetadata& defaults();
        std::unique_ptr<MediaMetadata> record_;
    };

    // The thumbnails likewise, once they differ from the three default entries.
    class GLIM_EXPORT ThumbnailRecord {
    public:
        using Map = std::map<std::string, MediaThumbnail>;
        ThumbnailRecord() = default;
        ThumbnailRecord(const ThumbnailRecord& other);
        ThumbnailRecord(ThumbnailRecord&& other) noexcept = default;
        ThumbnailRecord& operator=(const ThumbnailRecord& other);
        ThumbnailRecord& operator=(ThumbnailRecord&& other) noexcept;
        ~ThumbnailRecord();

        const Map& get() const { return map_ ? *map_ : defaults(); }
        // The slot's own map, made from the default entries when it has none.
        Map& edit();
        bool operator==(const ThumbnailRecord& other) const { return get() == other.get(); }

    private:
        static const Map& defaults();
        std::unique_ptr<Map> map_;
    };

    std::string m_name;
    std::string m_url;
    double m_inpoint = 0.0;
    std::optional<double> m_outpoint;
    std::optional<double> m_inherentMediaDuration;
    std::optional<double> m_customMediaDuration;
    MediaDurationType m_durationType = MediaDurationType::finite;
    bool m_isPlayable = false;
    std::optional<double> m_frameRate;
    std::optional<int32_t> m_firstFrameNum;
    std::optional<int32_t> m_lastFrameNum;
    bool m_mediaExists = true;
    ColorAdjustments m_color;
    GeometryAdjustments m_geometry;
    VolumeAdjustments m_volume;
    MetadataRecord m_metadata;
    ThumbnailRecord m_thumbnails;
};

} // namespace tessarine
