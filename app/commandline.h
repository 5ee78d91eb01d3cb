#pragma once
// The program's command line: its options in their fixed order, with the texts of --help.
#include <QtCore/QCommandLineOption>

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

} // namespace tessarine
