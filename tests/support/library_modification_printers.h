/*
 * Gives GoogleTest a PrintTo overload per record type, each writing the record's ids joined by
 * slashes, then the word from modificationName. GoogleTest finds these by argument-dependent
 * lookup, so they sit in tessarine and not in a test namespace.
 */
#pragma once
// Readable failure output for the library client's modification records: "3/5 Removed" instead
// of the structures' bytes.
#include "common/medialibrary/librarymodifications.h"

#include <ostream>

namespace tessarine {

inline const char* modificationName(ModificationType type) {
    switch (type) {
    case ModificationType::Added: return "Added";
    case ModificationType::Changed: return "Changed";
    case ModificationType::Removed: return "Removed";
    }
    // Reached only by a value outside the three cases; with no default label, compilers can warn
    // when an enumerator is added.
    return "?";
}

inline void PrintTo(const PlaylistModification& m, std::ostream* out) {
    *out << m.playlist << " " << modificationName(m.type);
}
inline void PrintTo(const EntryModification& m, std::ostream* out) {
    *out << m.entry.playlist << "/" << m.entry.address.toString(true) << " "
         << modificationName(m.type);
}
inline void PrintTo(const CollectionModification& m, std::ostream* out) {
    *out << m.collection << " " << modificationName(m.type);
}
inline void PrintTo(const MediaModification& m, std::ostream* out) {
    *out << m.slot.collection << "/" << m.slot.slot << " " << modificationName(m.type);
}
inline void PrintTo(const CueGroupModification& m, std::ostream* out) {
    *out << m.cueGroup << " " << modificationName(m.type);
}
// Cue 5 of group 3, when changed, prints "3/5 Changed", the same form as a media slot: the text
// does not name the record's type.
inline void PrintTo(const CueModification& m, std::ostream* out) {
    *out << m.cueGroup << "/" << m.cue << " " << modificationName(m.type);
}

} // namespace tessarine
