#include "media/library_text_reader.h"

#include "core/json_builder.h"
#include "glimvane/media/media_library.h"
#include "media/json_integers.h"
#include "media/key_number.h"
#include "media/media_library_parts.h"
#include "util/log_hold.h"

#include <boost/json/basic_parser_impl.hpp>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tessarine {

namespace {

// What a value event is, for the places that accept some kinds only.
enum class Kind { object, array, string, number, boolean, null };

bool scalar(Kind kind) { return kind != Kind::object && kind != Kind::array; }

// A text compared with a literal: of a known length, the comparison is made in place rather than
// by a call (every key of the text is compared this way).
template <std::size_t N>
bool is(std::string_view text, const char (&literal)[N]) {
    return text.size() == N - 1 && std::memcmp(text.data(), literal, N - 1) == 0;
}

// The members of a slot in key order; the order of the enumeration is the order of the keys.
enum class SlotKey {
    none,
    contentUrl,
    customDuration,
    duration,
    imageSequence,
    infiniteDuration,
    inpoint,
    isPlayable,
    mediaDuration,
    mediaExists,
    metadata,
    modifiers,
    name,
    outpoint,
    thumbnails,
    other,
};

SlotKey slotKey(std::string_view key) {
    // By length first: one comparison of text for each key.
    switch (key.size()) {
    case 4:
        return is(key, "name") ? SlotKey::name : SlotKey::other;
    case 7:
        return is(key, "inpoint") ? SlotKey::inpoint : SlotKey::other;
    case 8:
        if (is(key, "duration"))
            return SlotKey::duration;
        if (is(key, "metadata"))
            return SlotKey::metadata;
        return is(key, "outpoint") ? SlotKey::outpoint : SlotKey::other;
    case 9:
        return is(key, "modifiers") ? SlotKey::modifiers : SlotKey::other;
    case 10:
        if (is(key, "contentUrl"))
            return SlotKey::contentUrl;
        if (is(key, "isPlayable"))
            return SlotKey::isPlayable;
        return is(key, "thumbnails") ? SlotKey::thumbnails : SlotKey::other;
    case 11:
        return is(key, "mediaExists") ? SlotKey::mediaExists : SlotKey::other;
    case 13:
        if (is(key, "imageSequence"))
            return SlotKey::imageSequence;
        return is(key, "mediaDuration") ? SlotKey::mediaDuration : SlotKey::other;
    case 14:
        return is(key, "customDuration") ? SlotKey::customDuration : SlotKey::other;
    case 16:
        return is(key, "infiniteDuration") ? SlotKey::infiniteDuration : SlotKey::other;
    default:
        return SlotKey::other;
    }
}

// A scalar member of a modifier object as the slot's readers see it: a number reads as 0 and
// a bool as false when the value is of another type, a text as "".
struct Scalar {
    Kind kind = Kind::null;
    double number = 0.0;
    bool boolean = false;
    std::string text;

    double asNumber() const { return kind == Kind::number ? number : 0.0; }
    bool asBool() const { return kind == Kind::boolean && boolean; }
    std::string_view asString() const { return kind == Kind::string ? std::string_view(text) : std::string_view(); }
};

// The members of one modifier object; only those of its type are applied when it closes.
struct ModifierFields {
    // In the order of the keys; "scale" and "translate" are read as pairs, not scalars.
    enum Name { alignment, b, brightness, contrast, fitMode, flipX, flipY, g, gamma, hue, level,
                mute, r, rotate, saturation, scaleName, translateName, type, count };
    Scalar values[count];
    // "scale" and "translate": their first two elements and how many there are.
    double scale[2] = {0.0, 0.0};
    double translate[2] = {0.0, 0.0};
    std::size_t scaleSize = 0;
    std::size_t translateSize = 0;
    bool scaleIsArray = false;
    bool translateIsArray = false;

    void clear() {
        for (Scalar& value : values) {
            value.kind = Kind::null;
            value.text.clear();
        }
        scaleSize = translateSize = 0;
        scaleIsArray = translateIsArray = false;
        scale[0] = scale[1] = translate[0] = translate[1] = 0.0;
    }

    static int nameOf(std::string_view key) {
        switch (key.size()) {
        case 1:
            return key[0] == 'b' ? b : key[0] == 'g' ? g : key[0] == 'r' ? r : -1;
        case 3:
            return is(key, "hue") ? hue : -1;
        case 4:
            return is(key, "mute") ? mute : is(key, "type") ? type : -1;
        case 5:
            if (is(key, "flipX"))
                return flipX;
            if (is(key, "flipY"))
                return flipY;
            if (is(key, "gamma"))
                return gamma;
            if (is(key, "level"))
                return level;
            return is(key, "scale") ? scaleName : -1;
        case 6:
            return is(key, "rotate") ? rotate : -1;
        case 7:
            return is(key, "fitMode") ? fitMode : -1;
        case 8:
            return is(key, "contrast") ? contrast : -1;
        case 9:
            if (is(key, "alignment"))
                return alignment;
            return is(key, "translate") ? translateName : -1;
        case 10:
            if (is(key, "brightness"))
                return brightness;
            return is(key, "saturation") ? saturation : -1;
        default:
            return -1;
        }
    }
};

// The member a frame's next value belongs to.
enum class Frame : uint8_t {
    top,         // the library object
    collections, // "collections": collections by index
    collection,  // one collection
    slots,       // its "slots"
    slot,        // one slot
    sequence,    // a slot's "imageSequence"
    modifiers,   // a slot's "modifiers"
    modifier,    // one element of them
    pair,        // a modifier's "scale" or "translate"
    thumbnails,  // a slot's "thumbnails"
    thumbnail,   // one of them
};

} // namespace

// Boost.JSON's parser calls it with the events of the text. Values that are read through a
// document of their own (a slot's metadata, cue groups, playlists, other top-level members)
// go to a JsonBuilder, which makes them as Json::parseString would; everything else is read
// here as it comes. Any event that would not read exactly as the library document does stops
// the parse with elsewhere set.
class LibraryTextHandler {
public:
    static constexpr std::size_t max_array_size = std::size_t(-1);
    static constexpr std::size_t max_object_size = std::size_t(-1);
    static constexpr std::size_t max_string_size = std::size_t(-1);
    static constexpr std::size_t max_key_size = std::size_t(-1);

    bool elsewhere = false;
    CollectionLibrary::Collections collections;
    bool hasCollections = false;
    // Top-level members read as documents; "collections" too when it is no object.
    std::map<std::string, Json, std::less<>> members;

    bool on_document_begin(error_code&) { return true; }
    bool on_document_end(error_code&) { return true; }

    bool on_object_begin(error_code& error) {
        if (capturing()) {
            ++captureDepth_;
            return builder_.on_object_begin(error);
        }
        return value(Kind::object, error);
    }
    bool on_object_end(std::size_t count, error_code& error) {
        if (capturing()) {
            builder_.on_object_end(count, error);
            return captured(--captureDepth_ == 0);
        }
        return close(error);
    }
    bool on_array_begin(error_code& error) {
        if (capturing()) {
            ++captureDepth_;
            return builder_.on_array_begin(error);
        }
        return value(Kind::array, error);
    }
    bool on_array_end(std::size_t count, error_code& error) {
        if (capturing()) {
            builder_.on_array_end(count, error);
            return captured(--captureDepth_ == 0);
        }
        return close(error);
    }

    bool on_key_part(string_view chunk, std::size_t, error_code& error) {
        if (capturing())
            return builder_.on_key_part(chunk, 0, error);
        text_.append(chunk.data(), chunk.size());
        return true;
    }
    bool on_key(string_view chunk, std::size_t, error_code& error) {
        if (capturing())
            return builder_.on_key(chunk, 0, error);
        const bool good = key(whole(chunk), error);
        text_.clear();
        return good;
    }

    bool on_string_part(string_view chunk, std::size_t, error_code& error) {
        if (capturing())
            return builder_.on_string_part(chunk, 0, error);
        text_.append(chunk.data(), chunk.size());
        return true;
    }
    bool on_string(string_view chunk, std::size_t, error_code& error) {
        if (capturing()) {
            builder_.on_string(chunk, 0, error);
            return captured(captureDepth_ == 0);
        }
        string_ = whole(chunk);
        const bool good = value(Kind::string, error);
        text_.clear();
        return good;
    }

    // Numbers always go through the builder, which reads their text as a document does.
    bool on_number_part(string_view chunk, error_code& error) { return builder_.on_number_part(chunk, error); }
    bool on_int64(int64_t number, string_view chunk, error_code& error) {
        builder_.on_int64(number, chunk, error);
        return onNumber(error);
    }
    bool on_uint64(uint64_t number, string_view chunk, error_code& error) {
        builder_.on_uint64(number, chunk, error);
        return onNumber(error);
    }
    bool on_double(double number, string_view chunk, error_code& error) {
        builder_.on_double(number, chunk, error);
        return onNumber(error);
    }

    bool on_bool(bool flag, error_code& error) {
        if (capturing()) {
            builder_.on_bool(flag, error);
            return captured(captureDepth_ == 0);
        }
        boolean_ = flag;
        return value(Kind::boolean, error);
    }
    bool on_null(error_code& error) {
        if (capturing()) {
            builder_.on_null(error);
            return captured(captureDepth_ == 0);
        }
        return value(Kind::null, error);
    }
    bool on_comment_part(string_view, error_code&) { return true; }
    bool on_comment(string_view, error_code&) { return true; }

private:
    // Where a captured value goes when it is complete.
    enum class Capture { none, topMember, metadata };

    struct Open {
        Frame frame;
        // The key of the value to come, as read: its number in the frame's key order.
        int key = -1;
        // Maps keyed by text: the previous key, to check the order.
        std::string lastKey;
        bool hasKey = false;
    };

    bool capturing() const { return capture_ != Capture::none; }

    // A key's or string's text: the last chunk itself when it came in one.
    std::string_view whole(string_view last) {
        if (text_.empty())
            return std::string_view(last.data(), last.size());
        text_.append(last.data(), last.size());
        return text_;
    }

    bool giveUp(error_code& error) {
        elsewhere = true;
        error = boost::json::error::syntax;
        return false;
    }

    bool onNumber(error_code& error) {
        if (capturing())
            return captured(captureDepth_ == 0);
        number_ = builder_.takeLast().asNumber();
        return value(Kind::number, error);
    }

    // A captured value is complete when its outermost level closed.
    bool captured(bool complete) {
        if (!complete)
            return true;
        Json done = builder_.takeLast();
        const Capture where = capture_;
        capture_ = Capture::none;
        if (where == Capture::topMember) {
            members[std::string(topKey_)] = std::move(done);
        } else if (where == Capture::metadata) {
            MediaMetadata metadata;
            metadata.parseJson(done);
            slot_->m_metadata.set(std::move(metadata));
        }
        return true;
    }

    // Starts capturing the value whose first event this is.
    bool startCapture(Capture where, Kind kind, error_code& error) {
        capture_ = where;
        captureDepth_ = 0;
        switch (kind) {
        case Kind::object:
            captureDepth_ = 1;
            return builder_.on_object_begin(error);
        case Kind::array:
            captureDepth_ = 1;
            return builder_.on_array_begin(error);
        case Kind::string:
            builder_.on_string(string_view(string_.data(), string_.size()), 0, error);
            return captured(true);
        case Kind::number:
            builder_.push(Json(number_));
            return captured(true);
        case Kind::boolean:
            builder_.on_bool(boolean_, error);
            return captured(true);
        case Kind::null:
            builder_.on_null(error);
            return captured(true);
        }
        return true;
    }

    // Frames stay in open_ when they close, so that their key texts keep their memory.
    void push(Frame frame) {
        if (depth_ == open_.size())
            open_.emplace_back();
        Open& top = open_[depth_++];
        top.frame = frame;
        top.key = -1;
        top.lastKey.clear();
        top.hasKey = false;
    }

    // A key of the open frame: kept when the keys come in strictly rising order. Frames with a
    // known set of keys number them in key order; the others keep the text.
    bool key(std::string_view text, error_code& error) {
        Open& top = open_[depth_ - 1];
        int id = -1;
        switch (top.frame) {
        case Frame::top:
        case Frame::collections:
        case Frame::slots:
        case Frame::thumbnails:
            if (top.hasKey && !(std::string_view(top.lastKey) < text))
                return giveUp(error);
            top.lastKey.assign(text);
            top.hasKey = true;
            return true;
        case Frame::collection:
            id = is(text, "name") ? 0 : is(text, "slots") ? 1 : -1;
            break;
        case Frame::slot:
            id = static_cast<int>(slotKey(text));
            if (id == static_cast<int>(SlotKey::other))
                id = -1;
            break;
        case Frame::sequence:
            id = is(text, "firstFrame") ? 0 : is(text, "framerate") ? 1 : is(text, "lastFrame") ? 2 : -1;
            break;
        case Frame::thumbnail:
            id = is(text, "height") ? 0 : is(text, "url") ? 1 : is(text, "width") ? 2 : -1;
            break;
        case Frame::modifier:
            id = ModifierFields::nameOf(text);
            break;
        default:
            break;
        }
        // Keys outside the known ones would need a comparison of text with them.
        if (id < 0 || id <= top.key)
            return giveUp(error);
        top.key = id;
        return true;
    }

    // The value of the open frame's current key (or the next element of an array).
    bool value(Kind kind, error_code& error) {
        if (depth_ == 0) {
            if (kind != Kind::object || started_)
                return giveUp(error);
            started_ = true;
            push(Frame::top);
            return true;
        }
        Open& top = open_[depth_ - 1];
        switch (top.frame) {
        case Frame::top:
            topKey_.assign(top.lastKey);
            if (is(topKey_, "collections") && kind == Kind::object) {
                hasCollections = true;
                push(Frame::collections);
                return true;
            }
            return startCapture(Capture::topMember, kind, error);
        case Frame::collections:
            return collectionValue(top, kind, error);
        case Frame::collection:
            return collectionMember(top, kind, error);
        case Frame::slots:
            return slotValue(top, kind, error);
        case Frame::slot:
            return slotMember(static_cast<SlotKey>(top.key), kind, error);
        case Frame::sequence:
            return sequenceMember(top, kind, error);
        case Frame::modifiers:
            if (kind == Kind::object) {
                modifier_.clear();
                push(Frame::modifier);
                return true;
            }
            // Elements that are no objects have no type and change nothing.
            return scalar(kind) || giveUp(error);
        case Frame::modifier:
            return modifierMember(top, kind, error);
        case Frame::pair:
            return pairElement(kind, error);
        case Frame::thumbnails:
            if (kind != Kind::object)
                return giveUp(error); // the thumbnail reader would log it
            thumbnail_ = MediaThumbnail();
            thumbnailKey_.assign(top.lastKey);
            push(Frame::thumbnail);
            return true;
        case Frame::thumbnail:
            return thumbnailMember(top, kind, error);
        }
        return giveUp(error);
    }

    bool collectionValue(Open& top, Kind kind, error_code& error) {
        // The collection library's reader logs keys that hold no index in range and values
        // that are no objects.
        const auto index = readKeyPrefix(top.lastKey);
        if (kind != Kind::object || !index || *index < CollectionLibrary::getCollectionIndexMin() ||
            *index > CollectionLibrary::getCollectionIndexMax())
            return giveUp(error);
        collectionIndex_ = *index;
        collection_ = MediaCollection();
        push(Frame::collection);
        return true;
    }

    bool collectionMember(Open& top, Kind kind, error_code& error) {
        if (top.key == 0) {
            if (!scalar(kind))
                return giveUp(error);
            collection_.setName(kind == Kind::string ? std::string(string_) : std::string());
            return true;
        }
        if (kind == Kind::object) {
            push(Frame::slots);
            return true;
        }
        // Read as an object without members.
        return scalar(kind) || giveUp(error);
    }

    bool slotValue(Open& top, Kind kind, error_code& error) {
        std::string reason;
        const auto index = readKeyNumber(top.lastKey, reason);
        if (kind != Kind::object || !index)
            return giveUp(error);
        // Keys such as 1 and 01 name one index: the earlier key as text keeps it; the later
        // one is read all the same.
        const auto [place, added] = collection_.slots.try_emplace(*index);
        if (added) {
            slot_ = &place->second;
        } else {
            dropped_ = MediaSlot();
            slot_ = &dropped_;
        }
        push(Frame::slot);
        return true;
    }

    bool slotMember(SlotKey key, Kind kind, error_code& error) {
        MediaSlot& slot = *slot_;
        switch (key) {
        case SlotKey::metadata:
            return startCapture(Capture::metadata, kind, error);
        case SlotKey::imageSequence:
            if (kind == Kind::object) {
                push(Frame::sequence);
                return true;
            }
            return scalar(kind) || giveUp(error);
        case SlotKey::modifiers:
            if (kind == Kind::array) {
                push(Frame::modifiers);
                return true;
            }
            return scalar(kind) || giveUp(error);
        case SlotKey::thumbnails:
            if (kind == Kind::object) {
                push(Frame::thumbnails);
                return true;
            }
            return scalar(kind) || giveUp(error);
        default:
            break;
        }
        if (!scalar(kind))
            return giveUp(error);
        const double numberValue = kind == Kind::number ? number_ : 0.0;
        switch (key) {
        case SlotKey::contentUrl:
            slot.m_url.assign(kind == Kind::string ? string_ : std::string_view());
            break;
        case SlotKey::customDuration:
            if (kind == Kind::null)
                slot.m_customMediaDuration.reset();
            else
                slot.m_customMediaDuration = numberValue;
            break;
        case SlotKey::infiniteDuration:
            slot.m_durationType = kind == Kind::boolean && boolean_ ? MediaDurationType::infinite
                                                                     : MediaDurationType::finite;
            break;
        case SlotKey::inpoint:
            slot.m_inpoint = numberValue;
            break;
        case SlotKey::isPlayable:
            slot.m_isPlayable = kind == Kind::boolean && boolean_;
            break;
        case SlotKey::mediaDuration:
            if (kind == Kind::null)
                slot.m_inherentMediaDuration.reset();
            else
                slot.m_inherentMediaDuration = numberValue;
            break;
        case SlotKey::mediaExists:
            slot.m_mediaExists = kind == Kind::boolean && boolean_;
            break;
        case SlotKey::name:
            slot.m_name.assign(kind == Kind::string ? string_ : std::string_view());
            break;
        case SlotKey::outpoint:
            if (kind == Kind::number && number_ >= 0.0)
                slot.m_outpoint = number_;
            break;
        default:
            // "duration" is written, not read.
            break;
        }
        return true;
    }

    bool sequenceMember(Open& top, Kind kind, error_code& error) {
        if (!scalar(kind))
            return giveUp(error);
        const double read = kind == Kind::number ? number_ : 0.0;
        if (top.key == 0)
            slot_->m_firstFrameNum = saturateToInt32(read);
        else if (top.key == 1)
            slot_->m_frameRate = read;
        else
            slot_->m_lastFrameNum = saturateToInt32(read);
        return true;
    }

    bool modifierMember(Open& top, Kind kind, error_code& error) {
        using F = ModifierFields;
        const bool pair = top.key == F::scaleName || top.key == F::translateName;
        if (kind == Kind::array && pair) {
            const bool isScale = top.key == F::scaleName;
            (isScale ? modifier_.scaleIsArray : modifier_.translateIsArray) = true;
            pairIsScale_ = isScale;
            push(Frame::pair);
            return true;
        }
        if (!scalar(kind))
            return giveUp(error);
        // "scale" or "translate" that are no arrays read as nothing.
        if (pair)
            return true;
        Scalar& read = modifier_.values[top.key];
        read.kind = kind;
        read.number = number_;
        read.boolean = boolean_;
        if (kind == Kind::string)
            read.text.assign(string_);
        return true;
    }

    bool pairElement(Kind kind, error_code& error) {
        if (!scalar(kind))
            return giveUp(error);
        std::size_t& size = pairIsScale_ ? modifier_.scaleSize : modifier_.translateSize;
        double* pair = pairIsScale_ ? modifier_.scale : modifier_.translate;
        if (size < 2)
            pair[size] = kind == Kind::number ? number_ : 0.0;
        ++size;
        return true;
    }

    bool thumbnailMember(Open& top, Kind kind, error_code& error) {
        if (!scalar(kind))
            return giveUp(error);
        const double read = kind == Kind::number ? number_ : 0.0;
        if (top.key == 0)
            thumbnail_.setHeight(truncateToUint32Bits(read));
        else if (top.key == 1)
            thumbnail_.setUrl(kind == Kind::string ? std::string(string_) : std::string());
        else
            thumbnail_.setWidth(truncateToUint32Bits(read));
        return true;
    }

    // The open frame closes.
    bool close(error_code& error) {
        const Frame frame = open_[--depth_].frame;
        switch (frame) {
        case Frame::collection:
            collections.try_emplace(collectionIndex_, std::move(collection_));
            break;
        case Frame::modifier:
            return applyModifier(error);
        case Frame::thumbnail:
            slot_->m_thumbnails.edit()[thumbnailKey_] = std::move(thumbnail_);
            break;
        default:
            break;
        }
        return true;
    }

    // As the slot's readers take one element of "modifiers".
    bool applyModifier(error_code& error) {
        using F = ModifierFields;
        const F& m = modifier_;
        const std::string_view type = m.values[F::type].asString();
        MediaSlot& slot = *slot_;
        const auto num = [&m](int name) { return m.values[name].asNumber(); };
        // The element of index i of "scale" or "translate", 0 where there is none.
        const auto element = [](bool isArray, std::size_t size, const double* pair, std::size_t i) {
            return isArray && i < size ? pair[i] : 0.0;
        };
        if (is(type, "hueModifier")) {
            slot.m_color.hue = num(F::hue);
        } else if (is(type, "rgbModifier")) {
            slot.m_color.r = num(F::r);
            slot.m_color.g = num(F::g);
            slot.m_color.b = num(F::b);
        } else if (is(type, "toneModifier")) {
            slot.m_color.saturation = num(F::saturation);
            slot.m_color.contrast = num(F::contrast);
            slot.m_color.brightness = num(F::brightness);
        } else if (is(type, "gammaModifier")) {
            slot.m_color.gamma = num(F::gamma);
        } else if (is(type, "flipModifier")) {
            slot.m_geometry.flipX = m.values[F::flipX].asBool();
            slot.m_geometry.flipY = m.values[F::flipY].asBool();
        } else if (is(type, "transformModifier")) {
            slot.m_geometry.scaleX = element(m.scaleIsArray, m.scaleSize, m.scale, 0);
            slot.m_geometry.scaleY = element(m.scaleIsArray, m.scaleSize, m.scale, 1);
            slot.m_geometry.rotate = num(F::rotate);
            slot.m_geometry.translateX = element(m.translateIsArray, m.translateSize, m.translate, 0);
            slot.m_geometry.translateY = element(m.translateIsArray, m.translateSize, m.translate, 1);
        } else if (is(type, "fitModifier")) {
            // A name that is no fit mode is logged by the slot's reader.
            if (!fromStr(m.values[F::fitMode].asString(), slot.m_geometry.fitMode))
                return giveUp(error);
        } else if (is(type, "alignmentModifier")) {
            if (!fromStr(m.values[F::alignment].asString(), slot.m_geometry.alignment))
                return giveUp(error);
        } else if (is(type, "volumeModifier")) {
            slot.m_volume.level = num(F::level);
            slot.m_volume.mute = m.values[F::mute].asBool();
        }
        return true;
    }

    JsonBuilder builder_;
    std::vector<Open> open_;
    std::size_t depth_ = 0;
    bool started_ = false;
    // The parts of a key or string so far, and the string value being read.
    std::string text_;
    std::string_view string_;
    double number_ = 0.0;
    bool boolean_ = false;

    Capture capture_ = Capture::none;
    int captureDepth_ = 0;
    std::string topKey_;

    int collectionIndex_ = 0;
    MediaCollection collection_;
    MediaSlot* slot_ = nullptr;
    MediaSlot dropped_;
    ModifierFields modifier_;
    bool pairIsScale_ = false;
    MediaThumbnail thumbnail_;
    std::string thumbnailKey_;
};

struct LibraryTextReader::Impl {
    Impl() : parser(boost::json::parse_options{}) { hold.pause(); }

    boost::json::basic_parser<LibraryTextHandler> parser;
    // What reading logs waits until the caller knows it takes this way.
    LogHold hold;
    bool stopped = false;
};

LibraryTextReader::LibraryTextReader() = default;

LibraryTextReader::~LibraryTextReader() = default;

LibraryTextReader::Outcome LibraryTextReader::read(std::string_view text) {
    write(text);
    return finish();
}

bool LibraryTextReader::write(std::string_view piece) {
    if (!impl_)
        impl_ = std::make_unique<Impl>();
    if (impl_->stopped)
        return false;
    // Only what the parse logs is held, not what the caller logs between the pieces.
    impl_->hold.resume();
    error_code error;
    const std::size_t used = impl_->parser.write_some(true, piece.data(), piece.size(), error);
    impl_->hold.pause();
    impl_->stopped = error || used != piece.size();
    return !impl_->stopped;
}

LibraryTextReader::Outcome LibraryTextReader::finish() {
    if (!impl_)
        impl_ = std::make_unique<Impl>();
    if (!impl_->stopped) {
        impl_->hold.resume();
        error_code error;
        impl_->parser.write_some(false, nullptr, 0, error);
        impl_->hold.pause();
        if (!error && impl_->parser.done())
            return Outcome::read;
    }
    impl_->hold.discard();
    return impl_->parser.handler().elsewhere ? Outcome::elsewhere : Outcome::notJson;
}

const Json* LibraryTextReader::version() const {
    const auto& members = impl_->parser.handler().members;
    const auto found = members.find("version");
    return found == members.end() ? nullptr : &found->second;
}

bool LibraryTextReader::hasMember(std::string_view name) const {
    const LibraryTextHandler& handler = impl_->parser.handler();
    if (name == "collections" && handler.hasCollections)
        return true;
    return handler.members.find(name) != handler.members.end();
}

bool LibraryTextReader::fill(MediaLibrary& library) {
    LibraryTextHandler& handler = impl_->parser.handler();
    impl_->hold.release();
    MediaLibrary::ReadParts parts;
    CollectionLibrary collections;
    if (handler.hasCollections) {
        for (auto& [index, collection] : handler.collections)
            collections.insert(index, std::move(collection));
        parts.readCollections = &collections;
    }
    const auto member = [&handler](std::string_view name) -> const Json* {
        const auto found = handler.members.find(name);
        return found == handler.members.end() ? nullptr : &found->second;
    };
    if (!handler.hasCollections)
        parts.collections = member("collections");
    parts.cueGroups = member("cuegroups");
    parts.playlists = member("playlists");
    return library.parseJson(parts);
}

void LibraryTextReader::discard() {
    if (impl_)
        impl_->hold.discard();
}

} // namespace tessarine
