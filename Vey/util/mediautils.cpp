#include "util/mediautils.h"

#include "common/filesystem/mediafileextensions.h"

#include "glimvane/core/enum.h"
#include "glimvane/media/playlist_entry.h"

#include <QtCore/QDebug>

#include <cmath>

namespace tessarine {

namespace {
const QString kPathSeparator = QStringLiteral("/");
}

QString fileNameFromPath(const QString& path) {
    // The search starts before a trailing slash, so "/a/b/" finds the slash at 2 and gives "b".
    // For an empty path or "/" the start would be -1, which lastIndexOf reads as the last
    // character; the check below avoids that and returns the path as it is.
    const qsizetype from = path.endsWith(kPathSeparator) ? path.size() - 2 : path.size() - 1;
    const qsizetype slash = from < 0 ? -1 : path.lastIndexOf(kPathSeparator, from);
    if (slash < 0)
        return path;
    QString name = path.mid(slash + 1);
    if (name.endsWith(kPathSeparator))
        name.chop(1);
    return name;
}

namespace media {

// Group 2 is the collection number and group 3 the slot; parseSlotAddress depends on this
// numbering. Singular and plural forms match in either case, while toSlotUrl writes the lower-case
// plural.
const QRegularExpression& MediaUtils::collectionRegex() {
    static const QRegularExpression expression(QStringLiteral(R"(^(core://collections?)/(\d+)/slots/(\d+)$)"),
                                               QRegularExpression::CaseInsensitiveOption);
    return expression;
}

// Group 2 is the playlist number and group 3 the entry, with an optional minor part: both "7" and
// "7.1" match.
const QRegularExpression& MediaUtils::playlistRegex() {
    static const QRegularExpression expression(
        QStringLiteral(R"(^(core://playlists?)/(\d+)/entries/(\d+(?:\.\d+)?)$)"),
        QRegularExpression::CaseInsensitiveOption);
    return expression;
}

bool MediaUtils::isMediaUrl(const QString& url) { return isSlotUrl(url) || isEntryAddress(url); }

bool MediaUtils::isSlotUrl(const QString& url) { return collectionRegex().match(url).hasMatch(); }

bool MediaUtils::isEntryAddress(const QString& url) { return playlistRegex().match(url).hasMatch(); }

QString MediaUtils::toSlotUrl(int collection, int slot) {
    return QStringLiteral("core://collections/%1/slots/%2").arg(collection).arg(slot);
}

QString MediaUtils::toSlotUrl(const MediaAddress& address) { return toSlotUrl(address.collection, address.slot); }

QString MediaUtils::toEntryUrl(int playlist, EntryAddress entry) {
    return QStringLiteral("core://playlists/%1/entries/%2")
        .arg(playlist)
        .arg(QString::fromStdString(entry.toString(true)));
}

QString MediaUtils::toEntryUrl(const PlaylistEntryAddress& address) {
    return toEntryUrl(address.playlist, address.entry);
}

MediaAddress MediaUtils::parseSlotAddress(const QString& url) {
    const QRegularExpressionMatch match = collectionRegex().match(url);
    if (!match.hasMatch())
        return {};
    bool ok = false;
    int collection = match.captured(2).toInt(&ok, 10);
    // The pattern lets only digits through, so the conversion fails only when the number is too
    // large for an int. The 0 set here is then rejected by the range check below.
    if (!ok) {
        collection = 0;
        qDebug() << "Invalid collection value in " << url;
    }
    int slot = match.captured(3).toInt(&ok, 10);
    if (!ok) {
        slot = 0;
        qDebug() << "Invalid slot value in " << url;
    }
    if (collection < 1 || slot < 1) {
        qDebug() << "Invalid mediaUrl" << url;
        return {};
    }
    MediaAddress address;
    address.collection = collection;
    address.slot = slot;
    return address;
}

// Unlike parseSlotAddress, this does not reset the whole result when one field is bad. A URL that
// does not match gives -1 throughout, a playlist number too large for an int gives 0, and a number
// below 1 is logged but returned, so callers must check the playlist and the entry themselves.
PlaylistEntryAddress MediaUtils::parseEntryAddress(const QString& url) {
    PlaylistEntryAddress result{-1, EntryAddress(-1, -1)};
    const QRegularExpressionMatch match = playlistRegex().match(url);
    if (!match.hasMatch())
        return result;
    bool ok = false;
    result.playlist = match.captured(2).toInt(&ok, 10);
    if (!ok) {
        result.playlist = 0;
        qDebug() << "Invalid playlist number value in " << url;
    }
    // Parsed into a separate variable, so a failed parse leaves the -1 values in the result.
    EntryAddress entry(-1, -1);
    if (entry.parseString(match.captured(3).toStdString()))
        result.entry = entry;
    if (result.playlist < 1)
        qDebug() << "Playlist number must be 1 or greater. " << url;
    return result;
}

QString MediaUtils::toPlaylistUrl(int playlist) { return QStringLiteral("core://playlists/%1").arg(playlist); }

QString MediaUtils::toCollectionUrl(int collection) {
    return QStringLiteral("core://collections/%1").arg(collection);
}

QString MediaUtils::transitionTypeToHumanReadable(TransitionType type) {
    switch (type) {
    case TransitionType::crossfade:
        return tr("Crossfade");
    case TransitionType::dipToColor:
        return tr("Dip to color");
    case TransitionType::directCut:
        return tr("Direct cut");
    }
    // Values without a case above get their untranslated toStr name and a warning, so a new
    // transition type needs a case of its own.
    const QString name = QString::fromUtf8(toStr(type));
    qWarning() << "No user facing representation implemented for transition type: " << name;
    return name;
}

QString MediaUtils::endActionToHumanReadable(EndAction action) {
    switch (action) {
    case EndAction::next:
        return tr("Next");
    case EndAction::pause:
        return tr("Pause");
    case EndAction::stop:
        return tr("Stop");
    case EndAction::repeat:
        return tr("Repeat");
    case EndAction::goTo:
        qWarning() << "Go to end action encountered, not yet supported";
        return QStringLiteral("Go to");
    }
    const QString name = QString::fromUtf8(toStr(action));
    qWarning() << "No user facing representation implemented for end action: " << name;
    return name;
}

bool MediaUtils::isPlayable(MediaState state) {
    // Depends on the order of the MediaState enumerators: the six feed states, stopped ones
    // included, and the two playable metadata states come first. A state inserted before
    // PlayableWithCaveats would count as playable.
    return int(state) >= int(MediaState::ProgramPlay) && int(state) <= int(MediaState::PlayableWithCaveats);
}

QString MediaUtils::describeMediaState(MediaState state) {
    switch (state) {
    case MediaState::ProgramPlay:
        return QStringLiteral("GUI ONLY PlaybackState::ProgramPlay");
    case MediaState::ProgramPause:
        return QStringLiteral("GUI ONLY PlaybackState::ProgramPause");
    case MediaState::ProgramStop:
        return QStringLiteral("GUI ONLY PlaybackState::ProgramStop");
    case MediaState::PreviewPlay:
        return QStringLiteral("GUI ONLY PlaybackState::PreviewPlay");
    case MediaState::PreviewPause:
        return QStringLiteral("GUI ONLY PlaybackState::PreviewPause");
    case MediaState::PreviewStop:
        return QStringLiteral("GUI ONLY PlaybackState::PreviewStop");
    case MediaState::Playable:
        return QStringLiteral("METADATA PlaybackState::Playable");
    case MediaState::PlayableWithCaveats:
        return QStringLiteral("METADATA PlaybackState::PlayableWithCaveats");
    case MediaState::NotPlayable:
        return QStringLiteral("METADATA PlaybackState::NotPlayable");
    case MediaState::UnknownState:
        return QStringLiteral("GUI ONLY PlaybackState::UnknownState");
    case MediaState::MediaStateCount:
        return QStringLiteral("GUI ONLY PlaybackState::MediaStateCount");
    }
    // Reached only by a number cast to MediaState that matches no enumerator.
    return QStringLiteral("default handler, SHOULD NEVER OCCUR!");
}

QString MediaUtils::formatSeconds(double seconds) {
    // A negative duration is the duration of its magnitude with a leading minus: splitting
    // the signed value would drop the seconds.
    if (seconds < 0) {
        const QString magnitude = formatSeconds(-seconds);
        return magnitude.isEmpty() ? magnitude : QStringLiteral("-") + magnitude;
    }
    // 125.5 splits into 2 minutes and a rest of 5.5, giving "2 min 5.5 sec" before translation.
    // Zero parts are left out, so 120 gives "2 min" and 0 gives an empty string.
    const int minutes = int(seconds) / 60;
    const double rest = seconds - 60.0 * minutes;
    QString text;
    if (minutes != 0)
        text = QStringLiteral("%1 %2").arg(minutes).arg(tr("min"));
    if (rest > 0) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        // Whole seconds get no decimals and others get one. The fuzzy comparison absorbs small
        // floating-point errors in the rest.
        const bool whole = qFuzzyCompare(rest, std::floor(rest));
        text += QStringLiteral("%1 %2").arg(rest, 0, 'f', whole ? 0 : 1).arg(tr("sec"));
    }
    return text;
}

// Reads the slot number from column 0 and the URL from column 9 of the index's row, so any cell of
// the row will do. The URL only shows whether the slot holds something: it must have at least
// three characters, but its numbers are not compared with the address returned.
MediaAddress MediaUtils::parseCollectionIndex(const QModelIndex& index) {
    if (!index.isValid()) {
        qWarning() << "MediaUtils::parseCollectionIndex invalid index given";
        return {};
    }
    const QModelIndex slotIndex = index.column() == 0 ? index : index.siblingAtColumn(0);
    const QVariant slotData = slotIndex.data(Qt::DisplayRole);
    if (!slotData.isValid()) {
        qWarning() << "Failed to acquire slot data at index";
        return {};
    }
    const QModelIndex urlIndex = index.column() == 9 ? index : index.siblingAtColumn(9);
    const QVariant urlData = urlIndex.data(Qt::DisplayRole);
    if (!urlData.isValid()) {
        qWarning() << "Failed to acquire url data at index";
        return {};
    }
    const QString url = urlData.toString();
    // An empty URL gives a default address without a warning, unlike the other failures here.
    if (url.isEmpty())
        return {};
    if (url.size() <= 2) {
        qWarning() << "MediaUtils::parseCollectionIndex mediaUrl" << url << "is too short";
        return {};
    }
    MediaAddress address;
    address.collection = getCollectionIndexNumber(urlIndex);
    address.slot = slotData.toInt();
    return address;
}

MediaType MediaUtils::getMediaType(QString path) {
    const QString name = fileNameFromPath(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The dot stays in the extension because the lists are requested with the same "." prefix:
    // "clip.mov" is looked up as ".mov". A name without a dot is looked up whole.
    const QString extension = dot >= 0 ? name.mid(dot) : name;
    const QString prefix = QStringLiteral(".");
    // Audio files play through the video path as well.
    if (mediaFileExtensions(prefix).contains(extension))
        return MediaType::videoFile;
    if (imageSequenceFileExtensions(prefix).contains(extension)) {
        // Matches a frame number placeholder: "shot_%04d.png" gives "shot_", "04" and ".png",
        // hence a sequence. "%04d.png" has no text before the placeholder and "shot_%4d.png" has
        // only one digit in it, so both count as single images.
        static const QString kSequencePattern = QStringLiteral(R"(^(.*?)(?:\%(\d{2,})d)(\.\w+))");
        const QRegularExpressionMatch match = QRegularExpression(kSequencePattern).match(name);
        bool ok = false;
        const int digits = match.captured(2).toInt(&ok);
        if (match.hasMatch() && !match.captured(1).isEmpty() && ok && digits > 0 && !match.captured(3).isEmpty())
            return MediaType::imageSequence;
        return MediaType::imageFile;
    }
    qWarning() << "Unknown file media type for" << path;
    return MediaType::unknown;
}

int MediaUtils::getCollectionIndexNumber(const QModelIndex& index) {
    // A slot row takes its number from its parent, a collection row from itself: a slot under the
    // third collection (row 2) gives 3. This holds only while the collections are listed in number
    // order from 1 without gaps.
    const QModelIndex parent = index.parent();
    return parent.isValid() ? parent.row() + 1 : index.row() + 1;
}

} // namespace media
} // namespace tessarine
