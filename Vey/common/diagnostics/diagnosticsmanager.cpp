/*
 * Packs the log directory and a generated text manifest into one zip file through libarchive. The
 * saveDiagnostics that takes a path drives the order: openZip, then zipDirectory, which recurses
 * and hands files to addFileToZip, then addManifestToZip, then closeZip. Both kinds of content end
 * in writeEntry. Failures travel up as false, so the first one stops the work and leads to one
 * error dialog. The archive handle must reach closeZip exactly once, because that call frees it.
 */
#include "common/diagnostics/diagnosticsmanager.h"

#include "common/logging/logmanager.h"

#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QSysInfo>
#include <QtCore/QTextStream>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <archive.h>
#include <archive_entry.h>

namespace tessarine {

void DiagnosticsManager::saveDiagnostics() const {
    // The time is joined with dashes because Windows file names cannot hold colons. The extension
    // is added later, by withZipExtension.
    const QString defaultName =
        QStringLiteral("vantorix_gui_diagnostics_%1")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss")));
    const QString path = getSaveFileName(defaultName);
    if (path.isEmpty()) {
        qDebug() << "User aborted diagnostics saving";
        return;
    }
    saveDiagnostics(path);
}

bool DiagnosticsManager::saveDiagnostics(const QString& zipPath) const {
    archive* zip = openZip(zipPath);
    if (!zip) {
        qWarning() << "Failed to create zip archive:" << zipPath;
        displayErrorDialog(QStringLiteral("Error"), QStringLiteral("Failed to save diagnostics"));
        return false;
    }
    // Usable only while the handle is open, since it closes and frees it. The failure of closeZip
    // below is therefore reported separately: a second close would touch freed memory.
    const auto fail = [&] {
        qWarning() << "Failed to save diagnostics";
        displayErrorDialog(QStringLiteral("Error"), QStringLiteral("Failed to save diagnostics"));
        closeZip(zip);
        return false;
    };
    // A null base makes the log directory itself the root that entry names are relative to.
    if (!zipDirectory(zip, LogManager::instance()->rootLogDirPath(), nullptr))
        return fail();
    if (!addManifestToZip(zip, QStringLiteral("manifest.txt")))
        return fail();
    // A zip's central directory is written on closing, so an error such as a full disk can still
    // appear here, after every entry was accepted.
    if (!closeZip(zip)) {
        qWarning() << "Failed to save diagnostics";
        displayErrorDialog(QStringLiteral("Error"), QStringLiteral("Failed to save diagnostics"));
        return false;
    }
    qDebug() << "Diagnostics successfully saved to:" << zipPath;
    return true;
}

QString DiagnosticsManager::getSaveFileName(QString defaultName) const {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return withZipExtension(QFileDialog::getSaveFileName(nullptr, tr("Choose file Location"),
                                                         documents + QLatin1Char('/') + defaultName,
                                                         tr("ZIP Files (*.zip)")));
}

// "report" becomes "report.zip", while "Report.ZIP" stays as it is. An empty path, meaning a
// cancelled dialog, passes through unchanged.
QString DiagnosticsManager::withZipExtension(QString path) const {
    if (path.isEmpty() || path.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        return path;
    // The dialog asked about the name it was given, not about the name with the extension.
    path += QStringLiteral(".zip");
    if (QFileInfo::exists(path) && !confirmOverwrite(path))
        return {};
    return path;
}

// No is the default button, so pressing Enter keeps the existing file.
bool DiagnosticsManager::confirmOverwrite(const QString& path) const {
    const auto answer = QMessageBox::question(
        nullptr, tr("Replace file"),
        tr("%1 already exists. Do you want to replace it?").arg(QFileInfo(path).fileName()),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

archive* DiagnosticsManager::openZip(const QString& zipPath) const {
    archive* zip = archive_write_new();
    if (!zip)
        return nullptr;
    // The format has to be chosen before the file is opened. If either step fails the handle is
    // freed here, because the caller gets null and could not release it.
    if (archive_write_set_format_zip(zip) != ARCHIVE_OK ||
        archive_write_open_filename(zip, zipPath.toUtf8().constData()) != ARCHIVE_OK) {
        archive_write_free(zip);
        return nullptr;
    }
    return zip;
}

bool DiagnosticsManager::zipDirectory(archive* zip, const QString& folder, const QDir* baseFolder) const {
    const QDir dir(folder);
    if (!dir.exists()) {
        qWarning() << "Requested directory doesn't exists";
        return false;
    }
    // The outermost call fixes the base and the recursion hands it down. With the base /logs, the
    // file /logs/run1/a.txt is stored as run1/a.txt.
    const QDir& base = baseFolder ? *baseFolder : dir;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (entry.isDir()) {
            // A folder gets no entry of its own; it shows up only in the names of the files below
            // it.
            if (!zipDirectory(zip, path, &base))
                return false;
        } else if (!addFileToZip(zip, path, base.relativeFilePath(path))) {
            qWarning() << "Failed to add file " << path << " to zip";
            return false;
        }
    }
    return true;
}

bool DiagnosticsManager::writeEntry(archive* zip, const QString& entryName, const QByteArray& data,
                                    const qint64* modificationTime) const {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, entryName.toUtf8().constData());
    // The size is part of the entry's header, so it has to be set before archive_write_header.
    archive_entry_set_size(entry, data.size());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    // Whole seconds since the epoch, with no nanoseconds. The manifest passes null and gets no
    // time.
    if (modificationTime)
        archive_entry_set_mtime(entry, *modificationTime, 0);
    // Anything other than ARCHIVE_OK counts as failure, libarchive's warnings included.
    if (archive_write_header(zip, entry) != ARCHIVE_OK) {
        archive_entry_free(entry);
        return false;
    }
    // A negative result means failure. An empty file writes 0 bytes, so zero has to count as
    // success.
    const la_ssize_t written = archive_write_data(zip, data.constData(), size_t(data.size()));
    archive_entry_free(entry);
    return written >= 0;
}

bool DiagnosticsManager::addFileToZip(archive* zip, const QString& filePath, const QString& entryName) const {
    const QFileInfo info(filePath);
    if (!info.exists() || !info.isFile())
        return false;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The size and time are those of the moment the file is read: the log manager may still
    // be writing to it.
    const QByteArray data = file.readAll();
    file.close();
    const qint64 modified = info.lastModified().toSecsSinceEpoch();
    return writeEntry(zip, entryName, data, &modified);
}

bool DiagnosticsManager::addManifestToZip(archive* zip, const QString& entryName) const {
    QString text;
    QTextStream stream(&text);
    stream << "Timestamp: "
           << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) << '\n'
           << "Vantorix GUI application: " << QCoreApplication::applicationName() << '\n'
           << "Vantorix GUI version: " << QCoreApplication::applicationVersion() << '\n'
           << "Vantorix GUI dir path: " << QCoreApplication::applicationDirPath() << '\n'
           << "System: " << getCurrentOS() << '\n'
           << getSystemInfo() << '\n';
    stream.flush();
    qDebug() << "Generated content for the file:" << text;
    return writeEntry(zip, entryName, text.toUtf8(), nullptr);
}

bool DiagnosticsManager::closeZip(archive* zip) const {
    if (!zip)
        return false;
    // The handle is freed also when closing fails, so that no failure leaks it.
    const bool closed = archive_write_close(zip) == ARCHIVE_OK;
    archive_write_free(zip);
    return closed;
}

QString DiagnosticsManager::getSystemInfo() const {
    // The arg() overload with several values replaces all the markers in one pass, so a percent
    // sign inside a value is not taken for a marker.
    return QStringLiteral("OS: %1\nKernel: %2\nVersion: %3\nArchitecture: %4")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
             QSysInfo::currentCpuArchitecture());
}

QString DiagnosticsManager::getCurrentOS() const {
#if defined(Q_OS_MACOS)
    return QStringLiteral("macOS");
#elif defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("Linux");
#else
    return QStringLiteral("Unix");
#endif
}

// Does not block: show() returns at once and the caller goes on, for example to close the archive.
// The dialog therefore lives on the heap and deletes itself when closed.
void DiagnosticsManager::displayErrorDialog(const QString& title, const QString& message) const {
    auto* dialog = new QMessageBox(QMessageBox::Critical, title, message);
    dialog->setObjectName(QStringLiteral("diagnosticsErrorDialog"));
    QPushButton* close = dialog->addButton(tr("CLOSE"), QMessageBox::AcceptRole);
    dialog->setDefaultButton(close);
    dialog->setModal(true);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

} // namespace tessarine
