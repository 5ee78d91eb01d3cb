#pragma once
// The peers' check of a whole-library answer that QJsonDocument parsed: it holds the last slot
// of the last collection, 255/255, so the 65,025-slot library came and was read whole.
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tessarine::bench {

inline bool holdsLastSlot(const QJsonDocument& document) {
    return document.object()
        .value(QStringLiteral("collections"))
        .toObject()
        .value(QStringLiteral("255"))
        .toObject()
        .value(QStringLiteral("slots"))
        .toObject()
        .contains(QStringLiteral("255"));
}

} // namespace tessarine::bench
