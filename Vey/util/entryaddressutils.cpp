/*
 * Turns lists of entry addresses into range text and back. Both directions know two kinds of
 * range, one stepping the minor number within a major and one stepping whole majors, and a range
 * never mixes them.
 */
#include "util/entryaddressutils.h"

#include <QtCore/QStringList>

#include <optional>

namespace tessarine {

namespace {

QString addressText(const EntryAddress& address) { return QString::fromStdString(address.toString(false)); }

EntryAddress parsedAddress(const QString& text) {
    EntryAddress address(-1, -1);
    address.parseString(text.toStdString());
    return address;
}

} // namespace

bool EntryAddressUtils::areEntriesAdjacent(EntryAddress a, EntryAddress b) {
    // 7.1 and 7.2 are adjacent, and so are 3.0 and 3.1; a step to the next major counts only
    // between two zero minors, so 7.1 and 8.0 are not.
    if (a.major == b.major && b.minor == a.minor + 1)
        return true;
    return a.minor == 0 && b.minor == 0 && b.major == a.major + 1;
}

int EntryAddressUtils::getIncrement(EntryAddress a, EntryAddress b) { return a.major == b.major ? 2 : 1; }

QString EntryAddressUtils::entriesToRanges(const QList<EntryAddress>& entries) {
    QString result;
    std::optional<EntryAddress> previous;
    // The kind of step of the open range, or 0 when none is open. For 1, 2, 3, 5 the text grows as
    // "1-", then nothing for 3, then "3,", and the last address closes it as "1-3,5".
    int run = 0;
    for (const EntryAddress& current : entries) {
        if (previous && previous->major >= 0 && previous->minor >= 0) {
            bool adjacent = areEntriesAdjacent(*previous, current);
            if (adjacent) {
                const int kind = getIncrement(*previous, current);
                if (run == 0) {
                    result += addressText(*previous) + QLatin1Char('-');
                    run = kind;
                } else if (run != kind) {
                    // A change of step ends the range, since rangesToEntries could not read a
                    // mixed one back: 1, 2, 2.1 gives "1-2,2.1".
                    adjacent = false;
                }
            }
            if (!adjacent) {
                result += addressText(*previous) + QLatin1Char(',');
                run = 0;
            }
        }
        previous = current;
    }
    if (previous)
        result += addressText(*previous);
    return result;
}

QList<EntryAddress> EntryAddressUtils::rangesToEntries(const QString& text) {
    QList<EntryAddress> entries;
    // Empty parts are kept, so "1,,2" gives three entries and an empty text gives one.
    for (const QString& part : text.split(QLatin1Char(','), Qt::KeepEmptyParts)) {
        if (!part.contains(QLatin1Char('-'))) {
            entries.append(parsedAddress(part));
            continue;
        }
        // With one end missing, as in "3-", last stays at -1 and nothing is added. Pieces after
        // the second are ignored.
        const QStringList pieces = part.split(QLatin1Char('-'), Qt::SkipEmptyParts);
        const EntryAddress first = pieces.size() > 0 ? parsedAddress(pieces[0]) : EntryAddress(-1, -1);
        const EntryAddress last = pieces.size() > 1 ? parsedAddress(pieces[1]) : EntryAddress(-1, -1);
        if (first.major == last.major) {
            for (int minor = first.minor; minor <= last.minor; ++minor)
                entries.append(EntryAddress(first.major, minor));
        } else if (first.major <= last.major) {
            // Minors typed in a range across majors are dropped: "1.2-3" gives 1, 2 and 3. A
            // backward range adds nothing.
            for (int major = first.major; major <= last.major; ++major)
                entries.append(EntryAddress(major, 0));
        }
    }
    return entries;
}

} // namespace tessarine
