#pragma once
// The built program run as a child of the test, with its home, settings and logs inside the
// test's folder and its output on a pipe; ended (and reaped) when the helper goes. Under an X
// display (the Xvfb run of this program) its windows are found with xdotool.
#include "support/patience.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QProcess>
#include <QtCore/QRect>
#include <QtTest/QTest>

#include <optional>

namespace tessarine::test {

class ProgramProcess {
public:
    explicit ProgramProcess(const QString& home) : home_(home) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            environment.insert(QString::fromLatin1(variable), folder(variable));
        // A program ended by a signal leaves its temporary configuration behind: in the test's
        // folder, not the machine's.
        environment.insert(QStringLiteral("TMPDIR"), home);
        // Offscreen outside a display server; the scene graph then draws in software.
        if (!onDisplay()) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        } else {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        }
        process_.setProcessEnvironment(environment);
    }
    ~ProgramProcess() { end(); }

    static bool onDisplay() {
        return qEnvironmentVariableIsSet("DISPLAY") &&
               qgetenv("QT_QPA_PLATFORM") == QByteArrayLiteral("xcb");
    }

    QString folder(const char* variable) const {
        return home_ + QLatin1Char('/') + QString::fromLatin1(variable);
    }
    // The settings file the program opens under its organisation and application names.
    QString settingsFile() const {
        return folder("XDG_CONFIG_HOME") + QStringLiteral("/Corvessa/Vantorix Vree ZRV.ini");
    }

    // Changes the environment of the starts that follow; an empty value removes the variable.
    void setEnvironmentVariable(const QString& name, const QString& value) {
        QProcessEnvironment environment = process_.processEnvironment();
        if (value.isEmpty())
            environment.remove(name);
        else
            environment.insert(name, value);
        process_.setProcessEnvironment(environment);
    }

    void start(const QStringList& arguments) {
        process_.start(QStringLiteral(VANTORIX_PROGRAM), arguments);
    }
    // Runs to its end, for options that end the program at once; the exit code.
    int run(const QStringList& arguments) {
        start(arguments);
        if (!process_.waitForFinished(tessarine::testing::patienceMs(30000)))
            return -1;
        collect();
        return process_.exitCode();
    }
    void end() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(tessarine::testing::patienceMs(10000)))
            process_.kill();
        process_.waitForFinished(tessarine::testing::patienceMs(10000));
        collect();
    }
    bool running() const { return process_.state() != QProcess::NotRunning; }
    qint64 pid() const { return process_.processId(); }
    // The exit code once the program has ended by itself (none while it runs or when a signal
    // ended it).
    std::optional<int> exitCode() const {
        if (running() || process_.exitStatus() != QProcess::NormalExit)
            return std::nullopt;
        return process_.exitCode();
    }
    // A sanitizer build's report in the standard error (an invalid access, undefined behaviour,
    // leaks at exit), from the line where the first one starts; empty when there is none.
    QString sanitizerReport() {
        const QString& text = errors();
        qsizetype first = -1;
        for (const char* marker : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                                   "runtime error:", "WARNING: ThreadSanitizer"}) {
            const qsizetype at = text.indexOf(QLatin1String(marker));
            if (at >= 0 && (first < 0 || at < first))
                first = at;
        }
        if (first < 0)
            return {};
        return text.mid(text.lastIndexOf(QLatin1Char('\n'), first) + 1);
    }

    // Everything written to standard output and standard error so far.
    const QString& output() {
        collect();
        return output_;
    }
    const QString& errors() {
        collect();
        return errors_;
    }
    // Waits until standard output or standard error holds text (warnings go to the latter);
    // false when the program ended first or the patience (a liveness bound) ran out.
    // baseMs: the patience on a quiet machine; it grows with the load.
    bool waitForOutput(const QString& text, int baseMs = 30000) {
        const auto said = [&] {
            return output().contains(text) || errors().contains(text);
        };
        return QTest::qWaitFor([&] { return said() || process_.state() == QProcess::NotRunning; },
                               tessarine::testing::patienceMs(baseMs)) &&
               said();
    }

    // The files the log manager wrote under the program's home.
    QStringList logFiles() const {
        QStringList files;
        QDirIterator it(home_, {QStringLiteral("vantorix_log*")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    // The program's top-level window of that exact title (X display only).
    std::optional<QString> windowNamed(const QString& title) const {
        const QString found = xdotool(
            {QStringLiteral("search"), QStringLiteral("--pid"),
             QString::number(process_.processId()), QStringLiteral("--name"),
             QLatin1Char('^') + QString(title).replace(QLatin1Char('.'), QStringLiteral("\\.")) +
                 QLatin1Char('$')});
        const QStringList ids = found.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (ids.isEmpty())
            return std::nullopt;
        return ids.first();
    }
    // The program's visible top-level windows (X display only).
    int visibleWindowCount() const {
        return int(xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--pid"), QString::number(process_.processId())})
                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                       .size());
    }
    static std::optional<QRect> windowGeometry(const QString& window) {
        const QString text =
            xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        QMap<QString, int> values;
        for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (equals > 0)
                values[line.left(equals)] = line.mid(equals + 1).toInt();
        }
        if (!values.contains(QStringLiteral("WIDTH")))
            return std::nullopt;
        return QRect(values[QStringLiteral("X")], values[QStringLiteral("Y")],
                     values[QStringLiteral("WIDTH")], values[QStringLiteral("HEIGHT")]);
    }
    static QString xdotool(const QStringList& arguments) {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), arguments);
        tool.waitForFinished(tessarine::testing::patienceMs(10000));
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

private:
    void collect() {
        output_ += QString::fromUtf8(process_.readAllStandardOutput());
        errors_ += QString::fromUtf8(process_.readAllStandardError());
    }

    QString home_;
    QProcess process_;
    QString output_;
    QString errors_;
};

} // namespace tessarine::test
