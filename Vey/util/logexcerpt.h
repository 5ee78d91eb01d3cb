#pragma once
// What a log line quotes of text that came from the network: its start, never the whole of it,
// so that a peer sending megabytes cannot fill the log (or hold the thread that writes it).
#include "common/vey_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace tessarine {

// Quoted at most, in bytes.
inline constexpr qsizetype kLogExcerptBytes = 200;

// text itself when it is no longer than limit; else its first limit bytes (fewer, so as not
// to cut a UTF-8 character), "..." and " (<length> bytes)".
VEY_EXPORT QByteArray logExcerpt(const QByteArray& text, qsizetype limit = kLogExcerptBytes);
// The same for text held as characters, counted in characters.
VEY_EXPORT QString logExcerpt(const QString& text, qsizetype limit = kLogExcerptBytes);

} // namespace tessarine
