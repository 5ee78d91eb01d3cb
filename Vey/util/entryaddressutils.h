#pragma once
// Playlist entry addresses to and from the short range text an operator reads and types,
// such as 1-3,5,7.1-7.4.
#include "common/vey_export.h"

#include "glimvane/media/entry_address.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace tessarine {

class VEY_EXPORT EntryAddressUtils {
public:
    EntryAddressUtils() = delete;

    // In the order given; nothing is sorted or merged.
    static QString entriesToRanges(const QList<EntryAddress>& entries);
    // A part that names no address adds an address with major and minor -1.
    static QList<EntryAddress> rangesToEntries(const QString& text);
    static bool areEntriesAdjacent(EntryAddress a, EntryAddress b);
    // 2 for a step in the minor number (same major), 1 for a step in the major number.
    static int getIncrement(EntryAddress a, EntryAddress b);
};

} // namespace tessarine
