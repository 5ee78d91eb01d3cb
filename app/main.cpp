// The program: prepares logging, the application, the command line, fonts, style sheet and
// graphics API, the SDK types, the session and the QML engine, shows the main window and runs
// the event loop. Everything else lives in the framework and SDK libraries.
#include "commandline.h"
#include "displaycheck.h"
#include "fonts.h"
#include "graphicsapi.h"
#include "graphicspreload.h"
#include "sdklog.h"
#include "sdktypes.h"
#include "startsteps.h"
#include "windowgeometry.h"

#include "common/config/configuration.h"
#include "common/logging/logmanager.h"
#include "common/logging/logxmlsettingsreader.h"
#include "common/session/connectionprovider.h"
#include "common/session/session.h"
#include "common/shell/mainwindow.h"
#include "common/shell/qmlmanager.h"

#include "glimvane/core/thread.h"
#include "glimvane/time/ustclock.h"
#include "glimvane/util/log.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QStandardPaths>
#include <QtGui/QColorSpace>
#include <QtGui/QIcon>
#include <QtGui/QSurfaceFormat>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <memory>

namespace {

constexpr const char* kLogSettingsFileName = "log_settings.xml";

const QString kApplicationName = QStringLiteral("Vantorix Vree ZRV");
const QString kApplicationVersion = QStringLiteral("1.4.0");

// The user's own log settings in the general configuration folder, else the built-in ones.
QString logSettingsPath() {
    const QStringList locations =
        QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    if (!locations.isEmpty()) {
        const QFileInfo user(QDir(locations.first()), QString::fromLatin1(kLogSettingsFileName));
        if (user.exists())
            return user.absoluteFilePath();
    }
    return QStringLiteral(":/config/") + QString::fromLatin1(kLogSettingsFileName);
}

void applyStyleSheet(QApplication& app) {
    QFile sheet(QStringLiteral(":/style/zvblue.qss"));
    if (!sheet.open(QIODevice::ReadOnly)) {
        qWarning() << "Could not load stylesheet";
        return;
    }
    app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

void applyGeometry(tessarine::MainWindow& window, const QString& value) {
    const std::optional<QRect> geometry = tessarine::parseWindowGeometry(value);
    if (!geometry) {
        // The operator's own mistake: said on the terminal, not only in the log.
        const char* const text = "Invalid geometry format. Use WIDTHxHEIGHT+X+Y";
        std::fprintf(stderr, "%s\n", text);
        qWarning() << text;
        return;
    }
    window.setGeometry(*geometry);
}

// The QML engine goes after the main window, whose views hold its items.
void deinitializeQml() {
    if (tessarine::QMLManager* manager = tessarine::QMLManager::instance())
        manager->deinitialize();
}

// Names the application, as the version text and the settings' folders show it.
void nameApplication() {
    QCoreApplication::setOrganizationName(QStringLiteral("Corvessa"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("corvessa.com"));
    QCoreApplication::setApplicationName(kApplicationName);
    QCoreApplication::setApplicationVersion(kApplicationVersion);
}

// The help and version texts need no display and no log: printed on the offscreen platform,
// whose application object lists the same options of Qt's in --help-all. The parser ends the
// process once it has printed one of them (or refused the command line); it returns only
// where the request was an option's value after all ("--connect --help").
void printHelpOrVersion(int argc, char** argv) {
    static char platformOption[] = "-platform";
    static char offscreen[] = "offscreen";
    QStringList geometryArguments;
    std::vector<char*> arguments = tessarine::withoutGeometryOption(argc, argv, geometryArguments);
    arguments.insert(arguments.end() - 1, {platformOption, offscreen});
    // The usage line names the program by its first argument, as a shell would take it back.
    static QByteArray program;
    program = tessarine::shellWord(QString::fromLocal8Bit(argv[0])).toLocal8Bit();
    arguments.front() = program.data();
    int count = int(arguments.size()) - 1;
    // The platform's own remarks (a missing runtime folder, say) are not part of the text; the
    // parser writes its texts and refusals straight to the terminal.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication app(count, arguments.data());
    QCommandLineParser parser;
    tessarine::ProgramOptions options;
    options.addTo(parser);
    parser.process(QCoreApplication::arguments() + geometryArguments);
    qInstallMessageHandler(previous);
}

} // namespace

int main(int argc, char* argv[]) {
    using namespace tessarine;
    nameApplication();
    if (asksForHelpOrVersion(argc, argv))
        printHelpOrVersion(argc, argv);
    // Said before anything else, the log files included, is made.
    const QString noDisplay = missingDisplayMessage(
        argc, argv, [](const char* name) { return qEnvironmentVariable(name); });
    if (!noDisplay.isEmpty()) {
        std::fputs(noDisplay.toLocal8Bit().constData(), stderr);
        return 2;
    }
    ustclock_init();
    forwardSdkLogToQt();
    Thread::setMainThread();

    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\nqt.*.debug=false"));
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setColorSpace(QColorSpace::SRgb);
    QSurfaceFormat::setDefaultFormat(format);
    limitTextureAtlas();

    // The debug switch counts from the first line on, before the parser has read it.
    LogManager::instance()->setLogToStdOut(asksForDebugLog(argc, argv));
    LogXmlSettingsReader logSettings(logSettingsPath());
    LogManager::instance()->setSettingsReader(&logSettings);

    QStringList geometryArguments;
    std::vector<char*> applicationArguments = withoutGeometryOption(argc, argv, geometryArguments);
    int applicationArgc = int(applicationArguments.size()) - 1;
    int result = 0;
    {
        QApplication app(applicationArgc, applicationArguments.data());
        {
            QCommandLineParser parser;
            ProgramOptions options;
            options.addTo(parser);
            parser.process(QCoreApplication::arguments() + geometryArguments);

            LogManager::instance()->setLogToStdOut(parser.isSet(options.debug));
            applyGraphicsApi(parser.value(options.renderer));
            // Loads while the GUI thread goes on; joined as main() ends.
            GraphicsPreload graphicsPreload;
            QApplication::setWindowIcon(QIcon(QStringLiteral(":/img/iconlogozv.ico")));
            loadFonts();
            applyStyleSheet(app);
            qDebug() << QCoreApplication::applicationName();
            qDebug() << QCoreApplication::applicationVersion();

            initializeSdkTypes();
            Session::initialize();
            Session* session = Session::instance();
            session->startHeartbeatListener();
            QMLManager::instance()->initialize();
            QObject::connect(&app, &QCoreApplication::aboutToQuit, session->connectionProvider(),
                             &ConnectionProvider::disconnectServer);
            if (parser.isSet(options.defaultConfig))
                session->configuration()->useTemporaryStorage(true);

            // The window is built, given its native window and shown in three turns of the event
            // loop: in one they held it for about a fifth of a second before its first frame.
            std::unique_ptr<MainWindow> window;
            StartSteps steps;
            steps.add([&] {
                window = std::make_unique<MainWindow>(nullptr, parser.isSet(options.cat));
                window->setConnectionProvider(session->connectionProvider());
                window->setDeveloperMode(false);
                window->setWindowTitle(kApplicationName + QLatin1Char(' ') + kApplicationVersion);
                if (parser.isSet(options.geometry))
                    applyGeometry(*window, parser.value(options.geometry));
            });
            // The native window with its GL surface, where the driver preloaded above is wanted.
            steps.add([&] { window->winId(); });
            steps.add([&] {
                window->show();
                if (parser.isSet(options.connect))
                    window->autoConnect(parser.value(options.connect));
                else
                    window->showConnectDialog();
            });
            steps.start();

            qAddPostRoutine(deinitializeQml);
            result = QApplication::exec();
        }
    }
    return result;
}
