/*
 * Defines the program's options and answers questions about the raw arguments before a parser
 * runs. The early checks and withoutGeometryOption() work on argc and argv alone, so they need no
 * application object. ProgramOptions adds its options to a parser and keeps its own copies.
 * shellWord() stands apart and only quotes text.
 */
#include "commandline.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>

#include <algorithm>
#include <initializer_list>

namespace tessarine {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("main", text); }

// Whether one of the options given stands among the arguments before "--", past which every
// argument is a positional one.
bool givesOption(int argc, char** argv, std::initializer_list<const char*> options) {
    for (int i = 1; i < argc; ++i) {
        const QLatin1String argument(argv[i]);
        if (argument == QLatin1String("--"))
            return false;
        // Whole arguments are compared, so "--debug=1" does not count as "--debug".
        for (const char* option : options)
            if (argument == QLatin1String(option))
                return true;
    }
    return false;
}

} // namespace

// The texts are looked up when the object is built, so a translator has to be installed earlier to
// affect them. Options built with a value name, such as connect, take a value; the others are
// plain switches.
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

bool asksForHelpOrVersion(int argc, char** argv) {
    return givesOption(argc, argv, {"-h", "--help", "-?", "--help-all", "-v", "--version"});
}

bool asksForDebugLog(int argc, char** argv) { return givesOption(argc, argv, {"-d", "--debug"}); }

// The result points into argv and copies no text, so argv has to outlive it. From "zrv --geometry
// 800x600+0+0 -d" it keeps "zrv" and "-d", and held gets the other two.
std::vector<char*> withoutGeometryOption(int argc, char** argv, QStringList& held) {
    std::vector<char*> kept;
    for (int i = 0; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (i > 0 && argument == QLatin1String("--geometry")) {
            held << argument;
            if (i + 1 < argc)
                held << QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        if (i > 0 && argument.startsWith(QLatin1String("--geometry="))) {
            held << argument;
            continue;
        }
        kept.push_back(argv[i]);
    }
    // Ends the array with a null, as argv itself ends; the argument count is therefore the size
    // less one.
    kept.push_back(nullptr);
    return kept;
}

QString shellWord(const QString& text) {
    const bool plain = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.isLetterOrNumber() || QStringLiteral("_-./+:=@%,").contains(c);
    });
    if (plain)
        return text;
    // A shell has no escape inside single quotes, so each quote closes the quoting, adds an
    // escaped quote and reopens it: it's becomes 'it'\''s'. Empty text becomes '' and still counts
    // as a word.
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace tessarine
