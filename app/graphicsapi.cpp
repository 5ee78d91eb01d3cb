/*
 * Picks the graphics API of Qt Quick from a text value and names APIs for the log.
 * applyGraphicsApi() and limitTextureAtlas() change process-wide settings that Qt reads when it
 * sets up a scene graph, so they have to run before the first window is shown.
 */
#include "graphicsapi.h"

#include <QtCore/QDebug>
#include <QtCore/QString>
#include <QtQuick/QQuickWindow>
#include <QtQuick/QSGRendererInterface>

namespace tessarine {

namespace {

struct RendererChoice {
    const char* value;
    QSGRendererInterface::GraphicsApi api;
};

// Compared in this order; the first match wins.
const RendererChoice kChoices[] = {
    {"software", QSGRendererInterface::Software}, {"openVG", QSGRendererInterface::OpenVG},
    {"openGL", QSGRendererInterface::OpenGL},     {"direct3D", QSGRendererInterface::Direct3D11},
    {"vulkan", QSGRendererInterface::Vulkan},     {"metal", QSGRendererInterface::Metal},
};

// Indexed by the numeric value of QSGRendererInterface::GraphicsApi, so the order has to follow
// that enum.
const char* const kApiNames[] = {"Unknown", "Software", "OpenVG", "OpenGL",    "Direct3D11",
                                 "Vulkan",  "Metal",    "Null",   "Direct3D12"};

} // namespace

QString graphicsApiName(int api) {
    if (api < 0 || api >= int(std::size(kApiNames)))
        return QStringLiteral("?");
    return QString::fromLatin1(kApiNames[api]);
}

void limitTextureAtlas() {
    // A variable already set in the environment wins, even an empty one.
    for (const char* name : {"QSG_ATLAS_WIDTH", "QSG_ATLAS_HEIGHT"})
        if (!qEnvironmentVariableIsSet(name))
            qputenv(name, QByteArrayLiteral("512"));
}

void applyGraphicsApi(const QString& value) {
    for (const RendererChoice& choice : kChoices) {
        if (value.compare(QLatin1String(choice.value), Qt::CaseInsensitive) != 0)
            continue;
        qDebug() << "Applying graphics API:" << graphicsApiName(choice.api)
                 << QStringLiteral("\u2190") << value;
        QQuickWindow::setGraphicsApi(choice.api);
        return;
    }
    // Reached for an empty or unknown value, which leaves the API choice as it was.
    qDebug() << "Using the default graphics API:" << graphicsApiName(QQuickWindow::graphicsApi());
}

} // namespace tessarine
