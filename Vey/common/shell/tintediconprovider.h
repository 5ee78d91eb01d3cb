#pragma once
// Icons of the application's resources painted wholly in one colour, for QML: the URL
// "image://tintedicons/RRGGBB/icons/close.svg" is the resource ":/icons/close.svg" drawn at
// the requested size and painted over in Source In composition, as the widgets tint theirs.
// Shader effects draw nothing under the software scene graph; this draws alike everywhere.
#include "common/vey_export.h"

#include <QtQuick/QQuickImageProvider>

namespace tessarine {

class VEY_EXPORT TintedIconProvider : public QQuickImageProvider {
public:
    static constexpr const char* kProviderId = "tintedicons";

    TintedIconProvider();

    // A null image for an id without colour and path, a colour that does not parse, or a
    // resource that does not exist or does not read.
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace tessarine
