#pragma once
// Small media rules shared by views, models and commands: core:// URLs of slots and
// entries, user-facing names, media states and duration texts.
#include "common/vey_export.h"
#include "util/mediastate.h"

#include "glimvane/media/transitiontype.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QModelIndex>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>

namespace tessarine {

// The last component of a slash-separated path ("a/b/" gives "b").
VEY_EXPORT QString fileNameFromPath(const QString& path);

namespace media {

class VEY_EXPORT MediaUtils {
    Q_DECLARE_TR_FUNCTIONS(QObject)
public:
    MediaUtils() = delete;

    static const QRegularExpression& collectionRegex();
    static const QRegularExpression& playlistRegex();

    static bool isMediaUrl(const QString& url);
    static bool isSlotUrl(const QString& url);
    static bool isEntryAddress(const QString& url);

    static QString toSlotUrl(int collection, int slot);
    static QString toPlaylistUrl(int playlist);
    static QString toCollectionUrl(int collection);

    static QString transitionTypeToHumanReadable(TransitionType type);

    static bool isPlayable(MediaState state);
    static QString describeMediaState(MediaState state);
    // "1 min 15.5 sec"; a negative duration gets a leading "-" before the whole text.
    static QString formatSeconds(double seconds);

    static int getCollectionIndexNumber(const QModelIndex& index);
};

} // namespace media
} // namespace tessarine
