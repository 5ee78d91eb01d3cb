#pragma once
// A reference to a thumbnail picture of a media file (its URL and pixel size), kept per size
// by metadata and slots; the pictures themselves are the server's ".thumb" sidecars.
#include "glimvane/core/enum.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <string>
#include <utility>

namespace tessarine {

class Json;

// The names are the keys of thumbnail maps in JSON.
enum class ThumbnailSize : int32_t { small = 0, medium = 1, large = 2 };

template <>
struct EnumNames<ThumbnailSize> {
    static constexpr EnumName<ThumbnailSize> table[] = {
        {ThumbnailSize::small, "small"},
        {ThumbnailSize::medium, "medium"},
        {ThumbnailSize::large, "large"},
    };
};

class GLIM_EXPORT MediaThumbnail {
public:
    MediaThumbnail() = default;
    explicit MediaThumbnail(std::string url) : m_url(std::move(url)) {}
    MediaThumbnail(std::string url, uint32_t width, uint32_t height)
        : m_url(std::move(url)), m_width(width), m_height(height) {}

    const std::string& getUrl() const { return m_url; }
    void setUrl(std::string url) { m_url = std::move(url); }
    uint32_t getWidth() const { return m_width; }
    void setWidth(uint32_t width) { m_width = width; }
    uint32_t getHeight() const { return m_height; }
    void setHeight(uint32_t height) { m_height = height; }

    // {"url": ..., "width": ..., "height": ...}
    Json toJson() const;
    // A non-object is refused with a WARNING, the thumbnail unchanged. Otherwise each present
    // key replaces its member (a value of the wrong type gives "" or 0; sizes are truncated
    // and kept in 32 bits) and missing keys leave theirs.
    bool parseJson(const Json& json);

    bool operator==(const MediaThumbnail&) const = default;

private:
    std::string m_url;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
};

} // namespace tessarine
