/*
 * Keeps the process-wide registry of which types handle which protocol, file extension or codec,
 * and makes demuxers and decoders from it. Registration appends an entry with a key and a
 * priority; a search collects the entries with an equal key, sorts them by priority and tries to
 * instantiate them one after another. Demuxer protocols and extensions share one list, told apart
 * by the leading dot of an extension key. Entries point to TypeInfo objects, so types are
 * registered before their formats.
 */
#include "glimvane/core/formats.h"

#include "glimvane/core/decoder.h"
#include "glimvane/core/demuxer.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/util/log.h"

#include <boost/regex.hpp>

#include <algorithm>
#include <cctype>

namespace tessarine {

namespace {

// Returned by reference so that reset can put a new registry in its place.
Ref<Formats>& processRegistry() {
    static Ref<Formats> registry(new Formats);
    return registry;
}

// A type unknown to TypeInfo is left out without a message.
void append(std::vector<Formats::Entry>& entries, const std::type_index& type,
            const std::string& key, int priority) {
    if (const TypeInfo* info = TypeInfo::get(type))
        entries.push_back({key, priority, info});
}

std::vector<const TypeInfo*> matching(const std::vector<Formats::Entry>& entries,
                                      const std::string& key) {
    std::vector<const Formats::Entry*> found;
    for (const Formats::Entry& entry : entries)
        if (entry.key == key)
            found.push_back(&entry);
    // Lower numbers come first, and the stable sort keeps registration order among equals: A with
    // 10, B with 5 and C with 10 give B, A, C.
    std::stable_sort(found.begin(), found.end(),
                     [](const Formats::Entry* a, const Formats::Entry* b) {
                         return a->priority < b->priority;
                     });
    std::vector<const TypeInfo*> types;
    types.reserve(found.size());
    for (const Formats::Entry* entry : found)
        types.push_back(entry->type);
    return types;
}

// "rtsp" of "rtsp://camera/stream"; "file" for a URL without a protocol.
std::string protocolOf(const std::string& url) {
    static const boost::regex protocol("^([a-zA-Z0-9_]+)://.+", boost::regex::perl);
    boost::smatch match;
    if (boost::regex_match(url, match, protocol) && match[1].length() > 0)
        return match[1].str();
    return "file";
}

// The lower-case extension of the URL's last path segment: host, query and fragment of a URL
// with a protocol are not part of it, nor are folders.
std::string extensionOf(const std::string& url) {
    std::string_view path = url;
    if (const size_t scheme = path.find("://"); scheme != std::string_view::npos) {
        path.remove_prefix(scheme + 3);
        path = path.substr(0, path.find_first_of("?#"));
        const size_t pathStart = path.find('/');
        path = pathStart == std::string_view::npos ? std::string_view() : path.substr(pathStart);
    }
    if (const size_t slash = path.rfind('/'); slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    std::string extension(path.substr(dot + 1));
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes outside ASCII can have.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

} // namespace

Formats::Formats() = default;
Formats::~Formats() = default;

Formats* Formats::get() { return processRegistry().get(); }

// Drops the registry's own reference to the old object, so a pointer obtained from get() earlier
// must not be used after this.
void Formats::reset() { processRegistry() = new Formats; }

void Formats::registerType() {
    TypeInfo::add("Formats", typeid(Formats), TypeInfo::get(typeid(Object)));
}

void Formats::registerDemuxer(const std::type_index& type, const std::string& key,
                              int priority) {
    append(demuxers_, type, key, priority);
}

void Formats::registerDecoder(const std::type_index& type, const std::string& key,
                              int priority) {
    append(decoders_, type, key, priority);
}

void Formats::registerEncoder(const std::type_index& type, const std::string& key,
                              int priority) {
    append(encoders_, type, key, priority);
}

std::vector<const TypeInfo*> Formats::findDemuxersByProtocol(const std::string& protocol) const {
    return matching(demuxers_, protocol);
}

// Takes the extension without its dot and adds it here, so registrations have to use keys such as
// ".mp4".
std::vector<const TypeInfo*> Formats::findDemuxersByExtension(const std::string& extension) const {
    return matching(demuxers_, "." + extension);
}

std::vector<const TypeInfo*> Formats::findDecoders(const std::string& codec) const {
    return matching(decoders_, codec);
}

// Returns null when there is no candidate or none of them yields a demuxer; both cases are logged.
Ref<Demuxer> Formats::findDemuxer(const std::string& url) const {
    const std::string protocol = protocolOf(url);
    const std::string extension = extensionOf(url);
    std::vector<const TypeInfo*> candidates;
    if (protocol != "file")
        candidates = findDemuxersByProtocol(protocol);
    if (!extension.empty())
        candidates = findDemuxersByExtension(extension);
    if (candidates.empty()) {
        TLOG_WARNING("Dont know which handler to use for {}", url);
        return nullptr;
    }
    // A type that cannot be made, or makes something other than a demuxer, is logged and the next
    // candidate is tried.
    for (const TypeInfo* type : candidates) {
        Ref<Object> object = type->instantiate();
        if (!object) {
            TLOG_WARNING("Could not instantiate '{}'", type->getName());
            continue;
        }
        if (auto* demuxer = dynamic_cast<Demuxer*>(object.get()))
            return Ref<Demuxer>(demuxer);
        TLOG_WARNING("'{}' is not a demuxer", type->getName());
    }
    TLOG_WARNING("Could not find suitable demuxer for '{}'", url);
    return nullptr;
}

Ref<Decoder> Formats::findDecoder(const std::string& codec) const {
    const std::vector<const TypeInfo*> candidates = findDecoders(codec);
    if (candidates.empty()) {
        TLOG_WARNING("Cant open codec: no suitable codec found for '{}'", codec);
        return nullptr;
    }
    // Every candidate in order: one that cannot be made leaves the next one its chance.
    for (const TypeInfo* type : candidates) {
        Ref<Object> object = type->instantiate();
        // The cast of a null object is null too, so a failed instantiation and an object of the
        // wrong type take the same path to the warning.
        if (auto* decoder = dynamic_cast<Decoder*>(object.get()))
            return Ref<Decoder>(decoder);
        TLOG_WARNING("Cant open codec: could not instantiate '{}'", type->getName());
    }
    return nullptr;
}

} // namespace tessarine
