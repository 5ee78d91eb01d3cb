#pragma once
// The program's command line: its options in their fixed order, with the texts of --help.
#include <QtCore/QCommandLineOption>
#include <QtCore/QStringList>

#include <vector>

class QCommandLineParser;

namespace tessarine {

struct ProgramOptions {
    ProgramOptions();
    // The description, the help and version options, then the six options below in order.
    void addTo(QCommandLineParser& parser) const;

    QCommandLineOption connect;
    QCommandLineOption debug;
    QCommandLineOption renderer;
    QCommandLineOption cat;
    QCommandLineOption defaultConfig;
    QCommandLineOption geometry;
};

// Whether the command line asks for the help or the version text, which need no display: the
// program then prints it without opening one (and without starting its log).
bool asksForHelpOrVersion(int argc, char** argv);

// Whether the command line carries the debug switch (-d, --debug), read before the parser runs
// so that the log's first lines follow it.
bool asksForDebugLog(int argc, char** argv);

// Qt's X11 platform takes "--geometry" for itself when the application object is made, so the
// program's own option would never reach the parser there. The arguments for the application
// object, without the geometry option and its value, which go to held instead.
std::vector<char*> withoutGeometryOption(int argc, char** argv, QStringList& held);

// The text as a shell reads it back as one word: as it is when nothing in it is special to the
// shell, else in single quotes. The help's usage line names the program so, whose file name
// has blanks.
QString shellWord(const QString& text);

} // namespace tessarine
