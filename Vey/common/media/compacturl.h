#pragma once
// A URL held as its encoded text. A library holds tens of thousands of slot URLs, and a parsed
// QUrl costs several allocations each (its private part and one string per component), where
// the encoded text is one small block. A URL whose encoded text would not give it back (an
// invalid one) is held as it is. Equal values for equal URLs, so that it can key an index.
#include "common/vey_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QHashFunctions>
#include <QtCore/QUrl>

namespace tessarine {

class VEY_EXPORT CompactUrl {
public:
    CompactUrl() = default;
    explicit CompactUrl(const QUrl& url);

    // A URL equal to the one it was made from.
    QUrl toUrl() const;

    friend bool operator==(const CompactUrl& a, const CompactUrl& b) {
        return a.encoded_ == b.encoded_ && a.invalid_ == b.invalid_;
    }
    friend bool operator!=(const CompactUrl& a, const CompactUrl& b) { return !(a == b); }
    friend size_t qHash(const CompactUrl& url, size_t seed = 0) {
        return url.encoded_.isEmpty() ? qHash(url.invalid_, seed) : qHash(url.encoded_, seed);
    }

private:
    QByteArray encoded_;
    QUrl invalid_;
};

} // namespace tessarine
