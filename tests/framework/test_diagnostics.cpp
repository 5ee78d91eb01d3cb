/*
 * Saves diagnostics archives from a live log manager and reads them back with the external bsdtar
 * and unzip programs, so the zip is judged by tools other than the code that wrote it. Log runs
 * come from the fixture's manager, and archives go to a temporary folder. Failures are seen
 * through captured log messages and an error dialog looked up among the top-level widgets. The
 * last tests cover how a chosen path gets its extension and when an existing file needs a
 * confirmation.
 */
#include "common/config/configuration.h"
#include "common/diagnostics/diagnosticsmanager.h"

#include "log_test_support.h"
#include "modal_driver.h"
#include "qt_message_capture.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

using namespace tessarine;
using namespace tessarine::test;

namespace {

// Hands back standard output alone, without the exit code: a program that cannot be started yields
// an empty string, so a test needs at least one positive check on the text.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(tessarine::testing::patienceMs(30000));
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList bsdtarEntries(const QString& zip) {
    return run(QStringLiteral("bsdtar"), {QStringLiteral("-tf"), zip}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The error dialog is shown without waiting: find it among the top-level widgets.
QMessageBox* shownErrorDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QStringLiteral("diagnosticsErrorDialog") && widget->isVisible())
            return qobject_cast<QMessageBox*>(widget);
    return nullptr;
}

void closeErrorDialogs() {
    // Closing hides a box, so the visibility test in the next lookup passes over it and the loop
    // ends.
    while (QMessageBox* box = shownErrorDialog())
        box->close();
    // A box that deletes itself on close waits for an event loop to do it; the pending deletion is
    // delivered here instead.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class DiagnosticsTest : public LogManagerTest {
protected:
    // Runs even after a failed ASSERT, so a box left by one test is not found by the next.
    ~DiagnosticsTest() override { closeErrorDialogs(); }
    QTemporaryDir out;
};

TEST_F(DiagnosticsTest, ArchiveHoldsEveryLogFileAndTheManifestLast) {
    FixedSettingsReader reader({category(QStringLiteral("default"), QString()),
                                category(QStringLiteral("net"), QStringLiteral("network"))});
    manager()->setSettingsReader(&reader);
    qWarning() << "first run";
    const QString firstRun = QFileInfo(manager()->currentLogDirPath()).fileName();
    // Run folders are named by the millisecond; the pause gives the second run a name of its own
    // that also sorts later.
    QThread::msleep(5);
    manager()->setSettingsReader(&reader);
    qWarning() << "second run";
    // A named category: the logging macro keeps a pointer to it past the statement it starts.
    const QLoggingCategory network("net");
    qCWarning(network) << "network line";
    const QString secondRun = QFileInfo(manager()->currentLogDirPath()).fileName();

    const QString zip = out.filePath(QStringLiteral("diag.zip"));
    ASSERT_TRUE(DiagnosticsManager().saveDiagnostics(zip));
    EXPECT_EQ(shownErrorDialog(), nullptr);

    // Runs come in name order, which is also time order, and the files of a run by name. The
    // comparison is ordered, so it also pins the manifest to the end.
    const QStringList expected = {firstRun + QStringLiteral("/vantorix_log.txt"),
                                  secondRun + QStringLiteral("/network.txt"),
                                  secondRun + QStringLiteral("/vantorix_log.txt"),
                                  QStringLiteral("manifest.txt")};
    EXPECT_EQ(bsdtarEntries(zip), expected);
    const QString listing = run(QStringLiteral("unzip"), {QStringLiteral("-l"), zip});
    for (const QString& name : expected)
        EXPECT_TRUE(listing.contains(name)) << listing.toStdString();
    // Three log files and the manifest; a separate entry for a folder would raise the total.
    EXPECT_TRUE(listing.contains(QStringLiteral("4 files"))) << listing.toStdString();

    const QString logged = run(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, expected[0]});
    EXPECT_TRUE(logged.contains(QStringLiteral("first run")));

    const QString manifest = run(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, QStringLiteral("manifest.txt")});
    EXPECT_TRUE(manifest.endsWith(QLatin1Char('\n')));
    const QStringList lines = manifest.split(QLatin1Char('\n'));
    // Nine lines that each end in a newline split into ten pieces, the last one empty. ASSERT
    // keeps the indexing below within bounds.
    ASSERT_EQ(lines.size(), 10) << manifest.toStdString();
    const QStringList starts = {QStringLiteral("Timestamp: "),        QStringLiteral("Vantorix GUI application: "),
                                QStringLiteral("Vantorix GUI version: "), QStringLiteral("Vantorix GUI dir path: "),
                                QStringLiteral("System: Linux"),      QStringLiteral("OS: "),
                                QStringLiteral("Kernel: "),           QStringLiteral("Version: "),
                                QStringLiteral("Architecture: ")};
    for (int i = 0; i < starts.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith(starts[i])) << lines[i].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QCoreApplication::applicationName()));
}

TEST_F(DiagnosticsTest, SettingsAndTheirPasswordStayOutOfTheArchive) {
    {
        // The password is stored and read back, and the configuration destroyed, before the
        // archive is made, so traces of these steps would be in place by then.
        Configuration configuration;
        configuration.setValue(SERVER_CREDENTIALS_PASSWORD, QStringLiteral("never-in-zip"));
        configuration.value(SERVER_CREDENTIALS_PASSWORD);
    }
    qWarning() << "some activity";
    const QString zip = out.filePath(QStringLiteral("diag.zip"));
    ASSERT_TRUE(DiagnosticsManager().saveDiagnostics(zip));
    const QString everything = run(QStringLiteral("unzip"), {QStringLiteral("-p"), zip});
    // Shows that unzip delivered the contents; the absence checks below would also pass on empty
    // output.
    EXPECT_TRUE(everything.contains(QStringLiteral("some activity")));
    EXPECT_FALSE(everything.contains(QStringLiteral("never-in-zip")));
    EXPECT_FALSE(everything.contains(QStringLiteral("galvorin")));
    for (const QString& entry : bsdtarEntries(zip))
        EXPECT_FALSE(entry.endsWith(QStringLiteral(".ini"))) << entry.toStdString();
}

TEST_F(DiagnosticsTest, EmptyLogRootGivesOnlyTheManifest) {
    const QString zip = out.filePath(QStringLiteral("diag.zip"));
    ASSERT_TRUE(DiagnosticsManager().saveDiagnostics(zip));
    EXPECT_EQ(bsdtarEntries(zip), QStringList{QStringLiteral("manifest.txt")});
}

TEST_F(DiagnosticsTest, FailuresShowTheErrorDialogAndReturnFalse) {
    {
        QtMessageCapture log;
        EXPECT_FALSE(DiagnosticsManager().saveDiagnostics(QStringLiteral("/nonexistent-folder/x/diag.zip")));
        EXPECT_TRUE(log.contains(QStringLiteral("Failed to create zip archive:")));
        QMessageBox* box = shownErrorDialog();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Error"));
        EXPECT_EQ(box->text(), QStringLiteral("Failed to save diagnostics"));
        EXPECT_TRUE(box->isModal());
        // Otherwise the lookup at the end could find this box instead of the one from the second
        // failure.
        closeErrorDialogs();
    }
    QDir(manager()->rootLogDirPath()).removeRecursively();
    QtMessageCapture log;
    EXPECT_FALSE(DiagnosticsManager().saveDiagnostics(out.filePath(QStringLiteral("diag.zip"))));
    EXPECT_TRUE(log.contains(QStringLiteral("Requested directory doesn't exists")));
    EXPECT_TRUE(log.contains(QStringLiteral("Failed to save diagnostics")));
    EXPECT_NE(shownErrorDialog(), nullptr);
}

TEST_F(DiagnosticsTest, ChosenNameGetsTheExtension) {
    const DiagnosticsManager diagnostics;
    const QString chosen = out.filePath(QStringLiteral("support"));
    EXPECT_EQ(diagnostics.withZipExtension(chosen).toStdString(), (chosen + QStringLiteral(".zip")).toStdString());
    for (const char* kept : {"Upper.ZiP", "lower.zip", "ALL.ZIP"})
        EXPECT_EQ(diagnostics.withZipExtension(out.filePath(QString::fromLatin1(kept))).toStdString(),
                  out.filePath(QString::fromLatin1(kept)).toStdString());
    // Stays empty rather than becoming ".zip", so a cancelled choice can be passed through.
    EXPECT_TRUE(diagnostics.withZipExtension(QString()).isEmpty());

    // A cancelled file dialog gives no path.
    answerNextModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_TRUE(diagnostics.getSaveFileName(QStringLiteral("name")).isEmpty());
}

TEST_F(DiagnosticsTest, AppendedExtensionAsksBeforeReplacingAFile) {
    // No file has this exact name, only the one with the extension added, so the question has to
    // come from withZipExtension.
    const QString chosen = out.filePath(QStringLiteral("support"));
    writeTextFile(chosen + QStringLiteral(".zip"), "precious");
    for (const bool replace : {false, true}) {
        bool asked = false;
        // Set up beforehand, because withZipExtension blocks in the question until the box is
        // answered.
        answerNextModal<QMessageBox>([&](QMessageBox* box) {
            asked = true;
            box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        const QString path = DiagnosticsManager().withZipExtension(chosen);
        EXPECT_TRUE(asked);
        EXPECT_EQ(path.toStdString(), (replace ? chosen + QStringLiteral(".zip") : QString()).toStdString());
    }
    EXPECT_EQ(readTextFile(chosen + QStringLiteral(".zip")), "precious") << "only asked, nothing written";
}

} // namespace
