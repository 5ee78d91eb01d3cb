#pragma once
// Small media rules shared by views, models and commands: core:// URLs of slots and
// entries, user-facing names, media states and duration texts.
#include "common/vey_export.h"
#include "util/mediastate.h"

#include "glimvane/media/entry_address.h"
#include "glimvane/media/media_address.h"
#include "glimvane/media/media_type.h"
#include "glimvane/media/transitiontype.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QModelIndex>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>

namespace tessarine {

enum class EndAction : int32_t;

// The last component of a slash-separated path ("a/b/" gives "b").
VEY_EXPORT QString fileNameFromPath(const QString& path);

namespace media {

// A meta-object of its own, so that QML can name the namespace (as Media).
Q_NAMESPACE_EXPORT(VEY_EXPORT)

// A playlist number and an entry of that playlist.
struct VEY_EXPORT PlaylistEntryAddress {
    int playlist = -1;
    EntryAddress entry;
};

class VEY_EXPORT MediaUtils {
    Q_DECLARE_TR_FUNCTIONS(QObject)
public:
    MediaUtils() = delete;

    static const QRegularExpression& collectionRegex();
    static const QRegularExpression& playlistRegex();

    static bool isMediaUrl(const QString& url);
    static bool isSlotUrl(const QString& url);
    static bool isEntryAddress(const QString& url);

    // (0, 0) when the text is no slot URL or names a number below 1.
    static MediaAddress parseSlotAddress(const QString& url);
    // Playlist -1 and entry (-1, -1) when the text is no entry URL; values that fail their
    // checks are returned as they stand, for the caller to test.
    static PlaylistEntryAddress parseEntryAddress(const QString& url);

    static QString toSlotUrl(int collection, int slot);
    static QString toSlotUrl(const MediaAddress& address);
    static QString toEntryUrl(int playlist, EntryAddress entry);
    static QString toEntryUrl(const PlaylistEntryAddress& address);
    static QString toPlaylistUrl(int playlist);
    static QString toCollectionUrl(int collection);

    static QString transitionTypeToHumanReadable(TransitionType type);
    static QString endActionToHumanReadable(EndAction action);

    static bool isPlayable(MediaState state);
    static QString describeMediaState(MediaState state);
    // "1 min 15.5 sec"; a negative duration gets a leading "-" before the whole text.
    static QString formatSeconds(double seconds);
    // Judged by the file name alone; extensions compare case-sensitively.
    static MediaType getMediaType(QString path);

    // Collection and slot of a slot row of the media library model (slot number in column 0,
    // media URL in column 9); (0, 0) when the row does not tell.
    static MediaAddress parseCollectionIndex(const QModelIndex& index);
    static int getCollectionIndexNumber(const QModelIndex& index);
};

} // namespace media
} // namespace tessarine
