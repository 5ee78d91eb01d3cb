/*
 * Cuts long text at a character boundary and appends its full length, so the result can be longer
 * than limit.
 */
#include "util/logexcerpt.h"

namespace tessarine {

QByteArray logExcerpt(const QByteArray& text, qsizetype limit) {
    if (text.size() <= limit)
        return text;
    // The text is longer than limit here, so text[cut] exists. A negative limit counts as 0 and
    // quotes nothing.
    qsizetype cut = limit < 0 ? 0 : limit;
    // Continuation bytes (10xxxxxx) belong to the character before them.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.left(cut) + "... (" + QByteArray::number(text.size()) + " bytes)";
}

QString logExcerpt(const QString& text, qsizetype limit) {
    if (text.size() <= limit)
        return text;
    qsizetype cut = limit < 0 ? 0 : limit;
    if (cut > 0 && text[cut].isLowSurrogate())
        --cut;
    return text.left(cut) + QStringLiteral("... (%1 characters)").arg(text.size());
}

} // namespace tessarine
