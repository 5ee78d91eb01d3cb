#include "commandline.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>

namespace tessarine {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("main", text); }

} // namespace

ProgramOptions::ProgramOptions()
    : connect({QStringLiteral("c"), QStringLiteral("connect")},
              tr("Connect to server <IP address>."), tr("IP address")),
      debug({QStringLiteral("d"), QStringLiteral("debug")}, tr("Print debug log to stdout")),
      renderer({QStringLiteral("r"), QStringLiteral("renderer")},
               QCoreApplication::translate(
                   "QObject",
                   "Set the graphics API rendering interface.\n"
                   "Renderers:\n"
                   "- \"software\": The Qt Quick 2D Renderer is in use\n"
                   "- \"openVG\":   OpenVG via EGL\n"
                   "- \"openGL\":   OpenGL ES 2.0 or higher via a graphics abstraction layer "
                   "(default).\n"
                   "- \"direct3D\": Direct3D 11 via a graphics abstraction layer.\n"
                   "- \"vulkan\":   Vulkan 1.0 via a graphics abstraction layer.\n"
                   "- \"metal\":    Metal via a graphics abstraction layer.\n"),
               QCoreApplication::translate("QObject", "Renderer")),
      cat(QStringLiteral("cat"), tr("Enable ZRV CAT Agent")),
      defaultConfig(QStringLiteral("default-config"),
                    tr("Use temporary default ZRV configuration")),
      geometry(QStringLiteral("geometry"), tr("Initial geometry of the ZRV window"),
               tr("WIDTHxHEIGHT+X+Y")) {}

void ProgramOptions::addTo(QCommandLineParser& parser) const {
    parser.setApplicationDescription(QStringLiteral("Corvessa Vantorix ZRV"));
    parser.addHelpOption();
    parser.addVersionOption();
    for (const QCommandLineOption* option :
         {&connect, &debug, &renderer, &cat, &defaultConfig, &geometry})
        parser.addOption(*option);
}

} // namespace tessarine
