#pragma once
// The process-wide registry that maps media to the code that handles it: modules register
// their demuxer, decoder and encoder types under a key and a priority (smaller first); lookups
// instantiate the best registered type afresh.
#include "glimvane/core/object.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <string>
#include <typeindex>
#include <vector>

namespace tessarine {

class Decoder;
class Demuxer;
class TypeInfo;

class GLIM_EXPORT Formats : public Object {
public:
    struct Entry {
        // A URL protocol ("rtsp"), a file extension with its dot (".mp4") or a codec name.
        std::string key;
        int32_t priority = 0;
        // Owned by the type registry.
        const TypeInfo* type = nullptr;
    };

    Formats();
    ~Formats() override;

    // The process-wide registry, without a reference.
    static Formats* get();
    // Replaces the process-wide registry with an empty one.
    static void reset();
    static void registerType();

    // A type the type registry does not know is ignored.
    void registerDemuxer(const std::type_index& type, const std::string& key, int priority);
    void registerDecoder(const std::type_index& type, const std::string& key, int priority);
    void registerEncoder(const std::type_index& type, const std::string& key, int priority);

    // Exact, case-sensitive key matches, smallest priority first (equal priorities in
    // registration order).
    std::vector<const TypeInfo*> findDemuxersByProtocol(const std::string& protocol) const;
    // The extension without its dot.
    std::vector<const TypeInfo*> findDemuxersByExtension(const std::string& extension) const;
    std::vector<const TypeInfo*> findDecoders(const std::string& codec) const;

    // A new demuxer for the URL, not opened: by the extension of the URL's last path segment
    // when it has one, else by its protocol. Null, with a WARNING, when none fits.
    Ref<Demuxer> findDemuxer(const std::string& url) const;
    // A new decoder for the codec, not opened: the first candidate that can be made.
    Ref<Decoder> findDecoder(const std::string& codec) const;

private:
    std::vector<Entry> demuxers_;
    std::vector<Entry> decoders_;
    std::vector<Entry> encoders_;
};

} // namespace tessarine
