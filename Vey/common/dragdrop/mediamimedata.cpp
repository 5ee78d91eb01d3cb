/*
 * Packs media items into a QMimeData payload and unpacks them again. The writer and the two
 * readers agree only through the format constants below and base 10 for the numbers, so a change
 * to either has to be made on both sides.
 */
#include "common/dragdrop/mediamimedata.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QMimeData>

namespace tessarine {

namespace {
const QString kMediaJsonFormat = QStringLiteral("application/json");
const QString kMediaCategoryFormat = QStringLiteral("application/category");
const QString kMediaTypeFormat = QStringLiteral("application/type");
} // namespace

QMimeData* createMimeData(const QList<QJsonObject>& items, MimeItemCategory category,
                          MediaItemType type) {
    auto* mime = new QMimeData;
    QJsonArray array;
    for (const QJsonObject& item : items)
        array.append(item);
    mime->setData(kMediaJsonFormat, QJsonDocument(array).toJson(QJsonDocument::Indented));
    // A scoped enum does not convert to a number by itself, hence the cast.
    mime->setData(kMediaCategoryFormat, QByteArray::number(static_cast<int32_t>(category), 10));
    mime->setData(kMediaTypeFormat, QByteArray::number(static_cast<int32_t>(type), 10));
    return mime;
}

QList<QJsonObject> jsonFromMimeData(const QMimeData* mime) {
    QList<QJsonObject> objects;
    // A null payload is treated like one without the entry.
    if (!mime || !mime->hasFormat(kMediaJsonFormat))
        return objects;
    // Text that does not parse gives a null document, which is neither an object nor an array, so
    // the list stays empty.
    const QJsonDocument document = QJsonDocument::fromJson(mime->data(kMediaJsonFormat));
    if (document.isObject()) {
        objects.append(document.object());
    } else if (document.isArray()) {
        const QJsonArray array = document.array();
        for (const QJsonValue& element : array)
            if (element.isObject())
                objects.append(element.toObject());
    }
    return objects;
}

MediaItemType mediaItemFromMimeData(const QMimeData* mime) {
    if (!mime || !mime->hasFormat(kMediaTypeFormat))
        return MediaItemType{0};
    bool ok = false;
    const int value = mime->data(kMediaTypeFormat).toInt(&ok, 10);
    return ok ? MediaItemType{value} : MediaItemType{0};
}

} // namespace tessarine
