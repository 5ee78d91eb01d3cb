/*
 * Serves an icon from the resources painted in one colour, for ids made of hex digits, a slash and
 * a path: "ff0000/icons/a.svg" gives ":/icons/a.svg" in red. Any failure returns a null image and
 * leaves size untouched.
 */
#include "common/shell/tintediconprovider.h"

#include <QtGui/QImageReader>
#include <QtGui/QPainter>

namespace tessarine {

TintedIconProvider::TintedIconProvider() : QQuickImageProvider(QQmlImageProviderBase::Image) {}

QImage TintedIconProvider::requestImage(const QString& id, QSize* size,
                                        const QSize& requestedSize) {
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    if (slash <= 0 || slash + 1 >= id.size())
        return {};
    const QColor colour(QLatin1Char('#') + id.left(slash));
    if (!colour.isValid())
        return {};
    // Only the compiled-in resources are read: the path cannot leave them.
    QImageReader reader(QStringLiteral(":/") + id.mid(slash + 1));
    if (requestedSize.width() > 0 && requestedSize.height() > 0)
        reader.setScaledSize(requestedSize);
    else if (requestedSize.width() > 0 || requestedSize.height() > 0) {
        // With one side given, the other follows from the icon's proportions: 48x24 asked for at
        // width 24 becomes 24x12.
        const QSize own = reader.size();
        if (own.isValid() && !own.isEmpty())
            reader.setScaledSize(
                own.scaled(requestedSize.width() > 0 ? requestedSize.width() : INT_MAX,
                           requestedSize.height() > 0 ? requestedSize.height() : INT_MAX,
                           Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // SourceIn replaces the colour but keeps the icon's alpha, which is why the image is first
    // converted to a format with an alpha channel.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
    painter.end();
    if (size)
        *size = image.size();
    return image;
}

} // namespace tessarine
