// The image URLs under which the files model hands out thumbnails.
#include "common/media/mediaurltext.h"
#include "common/shell/qmlthumbnailprovider.h"

#include "files_models/model_names.h"

#include <gtest/gtest.h>

#include <QtCore/QUrlQuery>

namespace tessarine {
namespace {

// Wraps media URLs in image URLs and parses them back, expecting the encoded form of the original
// each time.
TEST(ThumbnailUrls, MediaUrlSurvivesTheRoundTripWhateverItHolds) {
    // Unescaped, an ampersand in a path would end the query item early and cut the file short.
    for (const char* text : {"file:///media/clip.mov", "file:///media/a&b=c.mov",
                             "file:///media/[1] 50%.mov", "ftp://host/x?y=1&z=2"}) {
        SCOPED_TRACE(text);
        const QUrl media(QString::fromUtf8(text));
        const QUrl image = QmlThumbnailProvider::generateUniqueUrl(media);
        EXPECT_EQ(image.scheme(), "image");
        EXPECT_EQ(image.host(), "thumbnails");
        EXPECT_TRUE(QUrlQuery(image).hasQueryItem("time"));
        QString file;
        ASSERT_TRUE(QmlThumbnailProvider::parseIdInUrl(image, file));
        EXPECT_EQ(file, encodeMediaUrl(media));
    }
}

TEST(ThumbnailUrls, UrlWithoutFileItemGivesNothing) {
    QString file = QStringLiteral("kept");
    EXPECT_FALSE(QmlThumbnailProvider::parseIdInUrl(QUrl("image://thumbnails/?time=1"), file));
    // A failed parse leaves the caller's string untouched, so the return value is what tells the
    // two outcomes apart.
    EXPECT_EQ(file, "kept");
}

} // namespace
} // namespace tessarine
