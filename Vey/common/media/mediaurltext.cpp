/*
 * Applies three plain replacements to Qt's encoded text, so that "a%3Db[1]" comes out as
 * "a=b%5B1%5D".
 */
#include "common/media/mediaurltext.h"

#include <QtCore/QUrl>

namespace tessarine {

QString encodeMediaUrl(const QUrl& url) {
    QString text = url.toString(QUrl::FullyEncoded);
    text.replace(QLatin1Char('['), QLatin1String("%5B"));
    text.replace(QLatin1Char(']'), QLatin1String("%5D"));
    text.replace(QLatin1String("%3D"), QLatin1String("="));
    return text;
}

} // namespace tessarine
