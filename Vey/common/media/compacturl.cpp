#include "common/media/compacturl.h"

namespace tessarine {

CompactUrl::CompactUrl(const QUrl& url) {
    // A valid URL's fully encoded text parses back to an equal URL; an invalid URL has no text.
    if (url.isValid())
        encoded_ = url.toEncoded();
    else
        invalid_ = url;
}

QUrl CompactUrl::toUrl() const {
    if (encoded_.isEmpty())
        return invalid_;
    return QUrl(QString::fromLatin1(encoded_), QUrl::TolerantMode);
}

} // namespace tessarine
